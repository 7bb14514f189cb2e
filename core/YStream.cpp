// The public stream functions: one set of checks, then the operation of the handle's
// type. Also the creation and disposal that every concrete stream type shares.
#include "core/YStream.h"

#include "core/YCheck.h"
#include "core/YObjectInternal.h"
#include "core/YStreamInternal.h"

// Guards and dispatches the calls on a stream of any concrete type. A call passes the handle
// check, then the open and capability checks it needs, and only then reaches the operation table
// stored behind the type descriptor, so operations can rely on those checks. The functions in
// y::stream leave out the handle check for callers that have already made it, and the public read
// and write functions add it and delegate to them. The base type has no free routine; concrete
// types use the shared disposal here, which needs their descriptor to be a full YStreamType.
Y_DEFINE_TYPE(YStream, YObjectTypeDescriptor, Y_TRUE, YStream, nullptr, 0, nullptr, nullptr)

namespace y::stream {

YResult raiseClosed()
{
    return raise(Y_ERROR_INVALID_OPERATION, L"Can not perform the operation on a closed stream");
}

} // namespace y::stream

namespace {

using y::stream::checkOpen;
using y::stream::of;
using y::stream::operationsOf;

YResult raiseNotSupported(const YWChar* message) { return y::raise(Y_ERROR_NOT_SUPPORTED, message); }

// Like its two siblings, looks only at the flag fixed at creation. Callers run checkOpen first, so
// a closed stream reports that it is closed rather than that it lacks a capability.
YResult checkCanSeek(HYStream hStream)
{
    return of(hStream)->canSeek ? Y_OK : raiseNotSupported(L"The specified stream does not support seeking");
}

YResult checkCanRead(HYStream hStream)
{
    return of(hStream)->canRead ? Y_OK : raiseNotSupported(L"The specified stream does not support reading");
}

YResult checkCanWrite(HYStream hStream)
{
    return of(hStream)->canWrite ? Y_OK : raiseNotSupported(L"The specified stream does not support writing");
}

// An operation's negative result passes up unchanged; any other result is success.
YResult done(YResult operationResult) { return operationResult < 0 ? operationResult : Y_OK; }

// Stores a capability that counts only while the stream is open.
YResult storeOpenCapability(HYStream hStream, YBool YStream::*capability, YBool* pValue)
{
    // The member pointer selects which flag to read, so the three public capability queries share
    // one rule: a readable stream answers 0 once it is closed.
    Y_CHECK_HANDLE(hStream, YStreamTypeDescriptor());
    Y_CHECK_NOT_NULL(pValue);
    const YStream* stream = of(hStream);
    *pValue = stream->isOpen && stream->*capability ? Y_TRUE : Y_FALSE;
    return Y_OK;
}

} // namespace

namespace y::stream {

YResult read(HYStream hStream, void* pBuffer, YUInt32 count, YUInt32* pCountRead)
{
    Y_CHECK_NOT_NULL(pCountRead);
    Y_RETURN_IF_FAILED(checkOpen(hStream));
    Y_RETURN_IF_FAILED(checkCanRead(hStream));
    // A null buffer is accepted for a count of 0, and the operation is still called then, so it
    // must not touch the buffer in that case.
    if (pBuffer == nullptr && count != 0) return raiseNull(L"pBuffer");
    *pCountRead = 0;
    // The count was zeroed just before, so an operation that returns without setting it reports no
    // bytes instead of a stale number from the caller.
    Y_RETURN_IF_FAILED(operationsOf(hStream).read(hStream, pBuffer, count, pCountRead));
    // A stream type (a caller's read callback above all) that claims more bytes than
    // were asked is not believed: readers would otherwise walk past their buffers.
    if (*pCountRead > count) {
        *pCountRead = 0;
        // If 4 bytes were asked for and 6 reported, the caller sees a count of 0 and this error,
        // although the operation may already have moved the stream's position.
        return raise(Y_ERROR_FAILED, L"The stream reported more bytes read than were requested");
    }
    return Y_OK;
}

YResult writeByte(HYStream hStream, YByte value)
{
    Y_RETURN_IF_FAILED(checkOpen(hStream));
    Y_RETURN_IF_FAILED(checkCanWrite(hStream));
    return done(operationsOf(hStream).writeByte(hStream, value));
}

YResult write(HYStream hStream, const void* pBuffer, YUInt32 count)
{
    Y_RETURN_IF_FAILED(checkOpen(hStream));
    Y_RETURN_IF_FAILED(checkCanWrite(hStream));
    if (pBuffer == nullptr && count != 0) return raiseNull(L"pBuffer");
    return done(operationsOf(hStream).write(hStream, pBuffer, count));
}

} // namespace y::stream

extern "C" {

// pType must be a descriptor laid out as YStreamType, because operationsOf casts to that without a
// check. The handle is stored only on success, and pHStream itself is not tested for null.
YResult YStreamCreateInstance(HYType pType, YBool canRead, YBool canWrite, YBool canSeek, HYStream* pHStream)
{
    HYObject object = nullptr;
    Y_RETURN_IF_FAILED(YObjectCreateInstance(pType, &object));
    YStream* stream = of(object);
    stream->canRead = canRead;
    stream->canWrite = canWrite;
    stream->canSeek = canSeek;
    // From here on disposal calls the type's close as well as its free, so a creator that fails
    // later and disposes of the object needs both to cope with fields not yet filled in.
    stream->isOpen = Y_TRUE;
    *pHStream = object;
    return Y_OK;
}

void YStreamDispose(HYObject hStream)
{
    const YStreamOperations& operations = operationsOf(hStream);
    // Close runs before free, while the type's own resources still exist. It returns nothing, so a
    // refusal cannot stop the disposal, and free and the release of the memory follow regardless.
    if (of(hStream)->isOpen) operations.close(hStream);
    operations.free(hStream);
    YObjectFreeInstance(hStream);
}

YResult YStreamIsOpen(HYStream hStream, YBool* pValue)
{
    Y_CHECK_HANDLE(hStream, YStreamTypeDescriptor());
    Y_CHECK_NOT_NULL(pValue);
    *pValue = of(hStream)->isOpen;
    return Y_OK;
}

YResult YStreamCanRead(HYStream hStream, YBool* pValue)
{
    return storeOpenCapability(hStream, &YStream::canRead, pValue);
}

YResult YStreamCanWrite(HYStream hStream, YBool* pValue)
{
    return storeOpenCapability(hStream, &YStream::canWrite, pValue);
}

YResult YStreamCanSeek(HYStream hStream, YBool* pValue)
{
    return storeOpenCapability(hStream, &YStream::canSeek, pValue);
}

YResult YStreamClose(HYStream hStream)
{
    Y_CHECK_HANDLE(hStream, YStreamTypeDescriptor());
    // The operation itself clears isOpen and may refuse to close. That refusal does not show in
    // the result, which is Y_OK either way; YStreamIsOpen tells whether the stream really closed.
    if (of(hStream)->isOpen) operationsOf(hStream).close(hStream);
    return Y_OK;
}

YResult YStreamFlush(HYStream hStream)
{
    Y_CHECK_HANDLE(hStream, YStreamTypeDescriptor());
    Y_RETURN_IF_FAILED(checkOpen(hStream));
    // No capability is checked, so a flush on a read-only stream also reaches its type's
    // operation.
    return done(operationsOf(hStream).flush(hStream));
}

YResult YStreamGetLength(HYStream hStream, YInt64* pValue)
{
    Y_CHECK_HANDLE(hStream, YStreamTypeDescriptor());
    Y_CHECK_NOT_NULL(pValue);
    Y_RETURN_IF_FAILED(checkOpen(hStream));
    Y_RETURN_IF_FAILED(checkCanSeek(hStream));
    return done(operationsOf(hStream).getLength(hStream, pValue));
}

YResult YStreamSetLength(HYStream hStream, YInt64 value)
{
    Y_CHECK_HANDLE(hStream, YStreamTypeDescriptor());
    Y_RETURN_IF_FAILED(checkOpen(hStream));
    Y_RETURN_IF_FAILED(checkCanSeek(hStream));
    // Changing the length needs both seeking and writing. Capabilities are tested before the
    // value, so a negative length on a read-only stream reports the missing support, not the bad
    // argument.
    Y_RETURN_IF_FAILED(checkCanWrite(hStream));
    if (value < 0) return y::raiseLessThanZero(L"value");
    return done(operationsOf(hStream).setLength(hStream, value));
}

YResult YStreamGetPosition(HYStream hStream, YInt64* pValue)
{
    Y_CHECK_HANDLE(hStream, YStreamTypeDescriptor());
    Y_CHECK_NOT_NULL(pValue);
    Y_RETURN_IF_FAILED(checkOpen(hStream));
    Y_RETURN_IF_FAILED(checkCanSeek(hStream));
    return done(operationsOf(hStream).getPosition(hStream, pValue));
}

YResult YStreamSetPosition(HYStream hStream, YInt64 value)
{
    Y_CHECK_HANDLE(hStream, YStreamTypeDescriptor());
    Y_RETURN_IF_FAILED(checkOpen(hStream));
    Y_RETURN_IF_FAILED(checkCanSeek(hStream));
    // Only negative positions are refused here; what happens beyond the end of the stream is left
    // to the type.
    if (value < 0) return y::raiseLessThanZero(L"value");
    return done(operationsOf(hStream).setPosition(hStream, value));
}

YResult YStreamSeek(HYStream hStream, YInt64 offset, YSeekOrigin origin)
{
    Y_CHECK_HANDLE(hStream, YStreamTypeDescriptor());
    Y_RETURN_IF_FAILED(checkOpen(hStream));
    Y_RETURN_IF_FAILED(checkCanSeek(hStream));
    // The offset may be negative and the origin is passed on unchecked, so each type must validate
    // both itself.
    return done(operationsOf(hStream).seek(hStream, offset, origin));
}

YResult YStreamReadByte(HYStream hStream, YInt32* pValue)
{
    Y_CHECK_HANDLE(hStream, YStreamTypeDescriptor());
    Y_CHECK_NOT_NULL(pValue);
    Y_RETURN_IF_FAILED(checkOpen(hStream));
    Y_RETURN_IF_FAILED(checkCanRead(hStream));
    // The end of the stream arrives as -1 in the value with a successful result, so callers have
    // to test the value as well as the result.
    return done(operationsOf(hStream).readByte(hStream, pValue));
}

YResult YStreamRead(HYStream hStream, void* pBuffer, YUInt32 count, YUInt32* pCountRead)
{
    Y_CHECK_HANDLE(hStream, YStreamTypeDescriptor());
    // pCountRead is checked inside the shared read, which is why only the handle is tested here.
    return y::stream::read(hStream, pBuffer, count, pCountRead);
}

YResult YStreamWriteByte(HYStream hStream, YByte value)
{
    Y_CHECK_HANDLE(hStream, YStreamTypeDescriptor());
    return y::stream::writeByte(hStream, value);
}

YResult YStreamWrite(HYStream hStream, const void* pBuffer, YUInt32 count)
{
    Y_CHECK_HANDLE(hStream, YStreamTypeDescriptor());
    return y::stream::write(hStream, pBuffer, count);
}

} // extern "C"
