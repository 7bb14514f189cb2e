// The custom stream: each operation calls the caller's callback with pParam and the
// operation's arguments as they are (a seek origin included, unchecked).
#include "core/YCustomStream.h"

#include "core/YCheck.h"
#include "core/YObjectInternal.h"
#include "core/YStreamInternal.h"

namespace {

// Wraps a set of caller-supplied function pointers as a stream object. YCustomStreamCreate checks
// the pointers, has the common stream code make the instance, then stores them with pParam behind
// the common part. From then on an operation receives the plain stream handle, views it as this
// struct and forwards to the stored pointer, returning the callback's result as it is. Closing is
// the exception: it asks one callback for permission, runs a second, and then changes the stream's
// own open flag.
struct CustomStream {
    // Has to stay the first member: the same handle is cast to YStream in one place and to
    // CustomStream in another, which works because both start at the same address.
    YStream base;
    void* pParam;
    YCustomStreamCanCloseProc pCanCloseProc;
    YCustomStreamCloseProc pCloseProc;
    YCustomStreamFreeProc pFreeProc;
    YCustomStreamFlushProc pFlushProc;
    YCustomStreamGetLengthProc pGetLengthProc;
    YCustomStreamSetLengthProc pSetLengthProc;
    YCustomStreamGetPositionProc pGetPositionProc;
    YCustomStreamSetPositionProc pSetPositionProc;
    YCustomStreamSeekProc pSeekProc;
    YCustomStreamReadByteProc pReadByteProc;
    YCustomStreamReadProc pReadProc;
    YCustomStreamWriteByteProc pWriteByteProc;
    YCustomStreamWriteProc pWriteProc;
};

// The view is const because the operations read the callbacks and pParam but never change them
// after creation.
const CustomStream* customOf(HYStream hStream) { return reinterpret_cast<const CustomStream*>(hStream); }

namespace operations {

// The stream closes only when the caller's callback agrees.
void close(HYStream hStream)
{
    const CustomStream* stream = customOf(hStream);
    // A refusal is silent: the close callback is not run and isOpen keeps its value, so the stream
    // stays open.
    if (!stream->pCanCloseProc(stream->pParam)) return;
    stream->pCloseProc(stream->pParam);
    // Cleared after the callback, so the stream still counts as open while the caller's close code
    // runs. The cast goes to the common part because customOf gives a const view.
    reinterpret_cast<YStream*>(hStream)->isOpen = Y_FALSE;
}

// Ends the caller's side, for example by releasing what pParam points to. The stream's own memory
// is not touched here.
void free(HYStream hStream) { customOf(hStream)->pFreeProc(customOf(hStream)->pParam); }

YResult flush(HYStream hStream) { return customOf(hStream)->pFlushProc(customOf(hStream)->pParam); }

YResult getLength(HYStream hStream, YInt64* pValue)
{
    return customOf(hStream)->pGetLengthProc(customOf(hStream)->pParam, pValue);
}

YResult setLength(HYStream hStream, YInt64 value)
{
    return customOf(hStream)->pSetLengthProc(customOf(hStream)->pParam, value);
}

YResult getPosition(HYStream hStream, YInt64* pValue)
{
    return customOf(hStream)->pGetPositionProc(customOf(hStream)->pParam, pValue);
}

YResult setPosition(HYStream hStream, YInt64 value)
{
    return customOf(hStream)->pSetPositionProc(customOf(hStream)->pParam, value);
}

YResult seek(HYStream hStream, YInt64 offset, YSeekOrigin origin)
{
    return customOf(hStream)->pSeekProc(customOf(hStream)->pParam, offset, origin);
}

YResult readByte(HYStream hStream, YInt32* pValue)
{
    return customOf(hStream)->pReadByteProc(customOf(hStream)->pParam, pValue);
}

YResult read(HYStream hStream, void* pBuffer, YUInt32 count, YUInt32* pCountRead)
{
    return customOf(hStream)->pReadProc(customOf(hStream)->pParam, pBuffer, count, pCountRead);
}

YResult writeByte(HYStream hStream, YByte value)
{
    return customOf(hStream)->pWriteByteProc(customOf(hStream)->pParam, value);
}

YResult write(HYStream hStream, const void* pBuffer, YUInt32 count)
{
    return customOf(hStream)->pWriteProc(customOf(hStream)->pParam, pBuffer, count);
}

} // namespace operations

} // namespace

// The operations are matched by position. getLength and getPosition share a signature, as do
// setLength and setPosition, so a swapped pair would still compile.
Y_DEFINE_STREAM_TYPE(YCustomStream, CustomStream, operations::close, operations::free, operations::flush,
                     operations::getLength, operations::setLength, operations::getPosition, operations::setPosition,
                     operations::seek, operations::readByte, operations::read, operations::writeByte,
                     operations::write)

extern "C" YResult YCustomStreamCreate(
    YBool canRead, YBool canWrite, YBool canSeek, void* pParam, YCustomStreamCanCloseProc pCanCloseProc,
    YCustomStreamCloseProc pCloseProc, YCustomStreamFreeProc pFreeProc, YCustomStreamFlushProc pFlushProc,
    YCustomStreamGetLengthProc pGetLengthProc, YCustomStreamSetLengthProc pSetLengthProc,
    YCustomStreamGetPositionProc pGetPositionProc, YCustomStreamSetPositionProc pSetPositionProc,
    YCustomStreamSeekProc pSeekProc, YCustomStreamReadByteProc pReadByteProc, YCustomStreamReadProc pReadProc,
    YCustomStreamWriteByteProc pWriteByteProc, YCustomStreamWriteProc pWriteProc, HYStream* pHStream)
{
    // Cleared before the checks, so a failed creation leaves the caller with a null handle rather
    // than an old one.
    if (pHStream != nullptr) *pHStream = nullptr;
    // The operations call their pointers without testing them, so a null one has to be stopped
    // here. pParam is not checked, as it is just handed back to the callbacks and may be null.
    Y_CHECK_NOT_NULL(pCanCloseProc);
    Y_CHECK_NOT_NULL(pCloseProc);
    Y_CHECK_NOT_NULL(pFreeProc);
    Y_CHECK_NOT_NULL(pFlushProc);
    Y_CHECK_NOT_NULL(pGetLengthProc);
    Y_CHECK_NOT_NULL(pSetLengthProc);
    Y_CHECK_NOT_NULL(pGetPositionProc);
    Y_CHECK_NOT_NULL(pSetPositionProc);
    Y_CHECK_NOT_NULL(pSeekProc);
    Y_CHECK_NOT_NULL(pReadByteProc);
    Y_CHECK_NOT_NULL(pReadProc);
    Y_CHECK_NOT_NULL(pWriteByteProc);
    Y_CHECK_NOT_NULL(pWriteProc);
    Y_CHECK_NOT_NULL(pHStream);
    HYStream hStream = nullptr;
    // Comes after the checks, so a rejected argument leaves no instance to release. The assignment
    // below overwrites the whole struct, and therefore copies the base just set up here back into
    // itself.
    Y_RETURN_IF_FAILED(YStreamCreateInstance(YCustomStreamTypeDescriptor(), canRead, canWrite, canSeek, &hStream));
    *reinterpret_cast<CustomStream*>(hStream) = CustomStream{
        *reinterpret_cast<YStream*>(hStream), pParam, pCanCloseProc, pCloseProc, pFreeProc, pFlushProc,
        pGetLengthProc, pSetLengthProc, pGetPositionProc, pSetPositionProc, pSeekProc, pReadByteProc, pReadProc,
        pWriteByteProc, pWriteProc};
    *pHStream = hStream;
    return Y_OK;
}
