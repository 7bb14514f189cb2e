// The memory stream: the stream operations over a YBuffer, its creators and its own
// accessors.
//
// Content never reaches 2^32 bytes: every new length is checked against the buffer's
// 32-bit maximum in 64 bits before the buffer is asked to grow, so nothing wraps or
// is truncated. A buffer that the stream does not own is never resized or freed.
#include "core/YMemoryStream.h"

#include "core/YCheck.h"
#include "core/YList.h"
#include "core/YObjectInternal.h"
#include "core/YStreamInternal.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// State behind a stream handle. Content is the first length bytes of the buffer; those between
// length and capacity are unspecified. The creators set just some of the fields and count on a new
// instance being zeroed for the rest, such as position and isEmbedded.
struct MemoryStream {
    // Must stay first: memoryOf casts the handle, which points at the start of base, to the whole
    // structure.
    YStream base;
    void* pParam; // embedded stream only, passed to both callbacks
    YBool isEmbedded;
    YMemoryStreamCanLengthGrowToProc pCanLengthGrowToProc;
    YMemoryStreamLengthChangedProc pLengthChangedProc;
    YBuffer buffer; // Alignment 0; GrowDelta 0 for a caller's buffer
    YBool ownsBuffer;
    YBool bufferVisible;
    YInt64 length;   // valid bytes, never above the capacity
    YInt64 position; // may lie beyond the length
};

constexpr YUInt32 noMaximum = 0xFFFFFFFF;

MemoryStream* memoryOf(HYStream hStream) { return reinterpret_cast<MemoryStream*>(hStream); }
YByte* dataOf(const MemoryStream* stream) { return static_cast<YByte*>(stream->buffer.Data); }

YResult raiseNotOwner() { return y::raise(Y_ERROR_INVALID_OPERATION, L"Memory stream does not own buffer"); }

// An embedded stream asks its callback before its length grows.
YResult askToGrow(const MemoryStream* stream, YInt64 newLength)
{
    // The callback receives the proposed total length, not the increase, and is asked before the
    // buffer or any field changes. Other streams pass without a question.
    if (stream->isEmbedded && !stream->pCanLengthGrowToProc(newLength, stream->pParam))
        return y::raise(Y_ERROR_NOT_SUPPORTED, L"Can not grow embedded memory stream beyond its length");
    return Y_OK;
}

void notifyLengthChanged(const MemoryStream* stream)
{
    if (stream->isEmbedded) stream->pLengthChangedProc(stream->pParam);
}

// Makes room for newLength bytes by the buffer's growth rule. A caller's buffer has
// the grow delta 0, so asking it for more than its capacity fails as not growable.
YResult makeRoom(MemoryStream* stream, YInt64 newLength)
{
    const YBuffer& buffer = stream->buffer;
    // Tested before the cast below, which would turn 2^32 + 5 into 5.
    if (newLength > static_cast<YInt64>(Y_SIZE_TYPE_MAX))
        return y::raiseGreaterThanMaxLength(L"Y_BUFFER_ENSURE_LENGTH_newLength");
    // An owned block below 16 bytes goes through the growth call to be raised to 16, even when the
    // new length fits. A caller's 8-byte buffer stays as it is and takes up to 8 bytes.
    bool fits = newLength <= buffer.Capacity && (buffer.Capacity >= Y_LIST_MIN_CAPACITY || !stream->ownsBuffer);
    if (fits) return Y_OK;
    return Y_BUFFER_ENSURE_LENGTH(stream->buffer, YByte, static_cast<YUInt32>(newLength));
}

// Sets the capacity (raised to 16) for a value of any width.
YResult changeCapacity(MemoryStream* stream, YUInt64 value)
{
    if (value > stream->buffer.MaxLength) return y::raiseGreaterThanMaxLength(L"value");
    YUInt32 capacity = std::max(static_cast<YUInt32>(value), static_cast<YUInt32>(Y_LIST_MIN_CAPACITY));
    // A buffer that is not owned passes just when its capacity would stay the same, so the call
    // below has nothing to resize.
    if (!stream->ownsBuffer && capacity != stream->buffer.Capacity) return raiseNotOwner();
    return YBufferSetCapacity(&stream->buffer, sizeof(YByte), capacity);
}

// Tells whether pointer falls within the block's capacity. Addresses are compared as integers
// because the order of pointers into unrelated blocks is unspecified, and the subtraction avoids
// computing an end address that could wrap.
bool liesInside(const MemoryStream* stream, const void* pointer)
{
    auto address = reinterpret_cast<std::uintptr_t>(pointer);
    auto start = reinterpret_cast<std::uintptr_t>(stream->buffer.Data);
    return start != 0 && address >= start && address - start < stream->buffer.Capacity;
}

namespace operations {

// Keeps the buffer, so YMemoryStreamGetBuffer and YMemoryStreamCopyToBuffer, which do not ask for
// an open stream, still work afterwards.
void close(HYStream hStream)
{
    MemoryStream* stream = memoryOf(hStream);
    if (!stream->isEmbedded) stream->base.isOpen = Y_FALSE; // an embedded stream lives until freed
}

// A buffer that is not owned is left to the caller. After YMemoryStreamDetachBuffer the data
// pointer is null, so the block handed over is not freed.
void free(HYStream hStream)
{
    MemoryStream* stream = memoryOf(hStream);
    if (stream->ownsBuffer) YBufferFree(&stream->buffer);
}

YResult flush(HYStream) { return Y_OK; }

YResult getLength(HYStream hStream, YInt64* pValue)
{
    *pValue = memoryOf(hStream)->length;
    return Y_OK;
}

// Grows to the exact length, with a minimum of 16, and not by the growth rule: from capacity 16, a
// length of 100 gives capacity 100. That is why a stream that owns a block with grow delta 0 can
// be lengthened here. Shrinking keeps the capacity and the position, which may then lie beyond the
// end.
YResult setLength(HYStream hStream, YInt64 value)
{
    MemoryStream* stream = memoryOf(hStream);
    if (value > stream->length) Y_RETURN_IF_FAILED(askToGrow(stream, value));
    if (value > stream->buffer.Capacity) Y_RETURN_IF_FAILED(changeCapacity(stream, static_cast<YUInt64>(value)));
    // Bytes that join the content are zeroed: they would otherwise show old heap
    // contents or bytes cut off earlier.
    if (value > stream->length)
        std::memset(dataOf(stream) + stream->length, 0, static_cast<size_t>(value - stream->length));
    stream->length = value;
    // Also sent when the length shrinks or stays the same.
    notifyLengthChanged(stream);
    return Y_OK;
}

YResult getPosition(HYStream hStream, YInt64* pValue)
{
    *pValue = memoryOf(hStream)->position;
    return Y_OK;
}

// Does not compare the value with the length: beyond the end, reads find no bytes and writes fail.
YResult setPosition(HYStream hStream, YInt64 value)
{
    memoryOf(hStream)->position = value;
    return Y_OK;
}

// An offset from the end counts back from it: the target is the length minus offset.
YResult seek(HYStream hStream, YInt64 offset, YSeekOrigin origin)
{
    MemoryStream* stream = memoryOf(hStream);
    YInt64 target = 0;
    bool overflow = false;
    // With length 100, an offset of 10 gives 10 from ysoBegin and 90 from ysoEnd, while -5 from
    // ysoEnd gives 105, beyond the end but allowed. The builtins report overflow, since plain
    // signed overflow is undefined.
    switch (origin) {
    case ysoBegin: target = offset; break;
    case ysoCurrent: overflow = __builtin_add_overflow(stream->position, offset, &target); break;
    case ysoEnd: overflow = __builtin_sub_overflow(stream->length, offset, &target); break;
    default: return y::raiseInvalid(L"origin");
    }
    // Both bases are non-negative, so a wrapped sum lies far beyond the end.
    if (overflow) return y::raiseOutOfRange(L"offset");
    if (target < 0) return y::raise(Y_ERROR_ARGUMENT, L"Can not set stream position before the start of the stream");
    stream->position = target;
    return Y_OK;
}

// Returns bytes as 0 to 255, which leaves -1 free to mark the end. Reaching the end is a success,
// not an error.
YResult readByte(HYStream hStream, YInt32* pValue)
{
    MemoryStream* stream = memoryOf(hStream);
    if (stream->position >= stream->length) {
        *pValue = -1;
        return Y_OK;
    }
    *pValue = dataOf(stream)[stream->position++];
    return Y_OK;
}

// A short read is a success: with length 10, position 7 and count 8, three bytes are copied and
// reported. At or beyond the end the count is 0.
YResult read(HYStream hStream, void* pBuffer, YUInt32 count, YUInt32* pCountRead)
{
    MemoryStream* stream = memoryOf(hStream);
    YUInt32 available = 0;
    if (stream->position < stream->length)
        available = static_cast<YUInt32>(std::min<YInt64>(count, stream->length - stream->position));
    if (available != 0) std::memmove(pBuffer, dataOf(stream) + stream->position, available);
    stream->position += available;
    *pCountRead = available;
    return Y_OK;
}

YResult writeByte(HYStream hStream, YByte value)
{
    MemoryStream* stream = memoryOf(hStream);
    // Writing leaves no gaps; a caller that wants one must lengthen the stream first, which zeroes
    // it.
    if (stream->position > stream->length)
        return y::raise(Y_ERROR_IO, L"Can not write byte beyond the end of the memory stream");
    if (stream->position < stream->length) {
        dataOf(stream)[stream->position++] = value;
        return Y_OK;
    }
    YInt64 newLength = stream->length + 1;
    // Permission, then room, then the store: a refusal at either step leaves length and position
    // unchanged.
    Y_RETURN_IF_FAILED(askToGrow(stream, newLength));
    Y_RETURN_IF_FAILED(makeRoom(stream, newLength));
    dataOf(stream)[stream->position++] = value;
    stream->length = newLength;
    notifyLengthChanged(stream);
    return Y_OK;
}

// Overwrites, appends or does both: with length 10, position 8 and count 5, two bytes are replaced
// and three added, and the length becomes 13.
YResult write(HYStream hStream, const void* pBuffer, YUInt32 count)
{
    MemoryStream* stream = memoryOf(hStream);
    if (stream->position > stream->length)
        return y::raise(Y_ERROR_IO, L"Can not write beyond the end of the memory stream");
    YInt64 end = stream->position + count; // both below 2^32: no overflow
    bool grows = end > stream->length;
    if (grows) {
        Y_RETURN_IF_FAILED(askToGrow(stream, end));
        // Growth may move the block; a source inside it (the stream's own bytes) moves along.
        bool fromOwnBuffer = liesInside(stream, pBuffer);
        // Taken before makeRoom, as the old address means nothing once the block has moved.
        size_t sourceOffset = fromOwnBuffer ? static_cast<const YByte*>(pBuffer) - dataOf(stream) : 0;
        Y_RETURN_IF_FAILED(makeRoom(stream, end));
        if (fromOwnBuffer) pBuffer = dataOf(stream) + sourceOffset;
    }
    // Source and target may overlap when the source is the stream's own bytes, hence memmove. With
    // count 0 either pointer may be null.
    if (count != 0) std::memmove(dataOf(stream) + stream->position, pBuffer, count);
    stream->position = end;
    if (grows) {
        stream->length = end;
        notifyLengthChanged(stream); // after the copy, so that the callback sees the new bytes
    }
    return Y_OK;
}

} // namespace operations

} // namespace

Y_DEFINE_STREAM_TYPE(YMemoryStream, MemoryStream, operations::close, operations::free, operations::flush,
                     operations::getLength, operations::setLength, operations::getPosition, operations::setPosition,
                     operations::seek, operations::readByte, operations::read, operations::writeByte,
                     operations::write)

namespace {

// A new open, readable, seekable memory stream without a buffer yet.
YResult createStream(YBool canWrite, MemoryStream** ppStream)
{
    HYStream hStream = nullptr;
    Y_RETURN_IF_FAILED(YStreamCreateInstance(YMemoryStreamTypeDescriptor(), Y_TRUE, canWrite, Y_TRUE, &hStream));
    *ppStream = memoryOf(hStream);
    return Y_OK;
}

// A writable stream over a growable buffer of its own.
YResult createWithOwnBuffer(YUInt32 capacity, YUInt32 maxCapacity, YInt32 growDelta, MemoryStream** ppStream)
{
    MemoryStream* stream = nullptr;
    Y_RETURN_IF_FAILED(createStream(Y_TRUE, &stream));
    YResult result = YBufferInit(&stream->buffer, sizeof(YByte), capacity, maxCapacity, growDelta);
    // ownsBuffer is still unset here, so operations::free does not touch a buffer that was not set
    // up.
    if (result < 0) {
        YObjectFree(&stream->base.base);
        return result;
    }
    stream->ownsBuffer = Y_TRUE;
    stream->bufferVisible = Y_TRUE;
    *ppStream = stream;
    return Y_OK;
}

YResult handOut(MemoryStream* stream, HYStream* pHStream)
{
    *pHStream = &stream->base.base;
    return Y_OK;
}

} // namespace

extern "C" {

// The result is cleared first, so a failure leaves null there. The capacity is tested before the
// handle pointer, so that error is the one reported when both are wrong.
YResult YMemoryStreamCreateEx(YUInt32 capacity, YUInt32 maxCapacity, YInt32 growDelta, HYStream* pHStream)
{
    if (pHStream != nullptr) *pHStream = nullptr;
    if (capacity > maxCapacity) return y::raise(Y_ERROR_ARGUMENT, L"capacity is greater than maxCapacity");
    Y_CHECK_NOT_NULL(pHStream);
    MemoryStream* stream = nullptr;
    Y_RETURN_IF_FAILED(createWithOwnBuffer(capacity, maxCapacity, growDelta, &stream));
    return handOut(stream, pHStream);
}

YResult YMemoryStreamCreate(HYStream* pHStream) { return YMemoryStreamCreateEx(0, noMaximum, -1, pHStream); }

YResult YMemoryStreamCreateWithCapacity(YUInt32 capacity, HYStream* pHStream)
{
    return YMemoryStreamCreateEx(capacity, noMaximum, -1, pHStream);
}

YResult YMemoryStreamCreateWithMaxCapacity(YUInt32 capacity, YUInt32 maxCapacity, HYStream* pHStream)
{
    return YMemoryStreamCreateEx(capacity, maxCapacity, -1, pHStream);
}

// The whole buffer counts as content from the start, with the position at 0. With ownsBuffer the
// stream frees it by YMemFree, so it must come from the plain allocator; if creation fails, it
// remains the caller's.
YResult YMemoryStreamCreateOnBuffer(void* pBuffer, YUInt32 bufferLength, YBool canWrite, YBool ownsBuffer,
                                    YBool bufferVisible, HYStream* pHStream)
{
    if (pHStream != nullptr) *pHStream = nullptr;
    if (pBuffer == nullptr && bufferLength != 0) return y::raiseNull(L"pBuffer");
    Y_CHECK_NOT_NULL(pHStream);
    MemoryStream* stream = nullptr;
    Y_RETURN_IF_FAILED(createStream(canWrite, &stream));
    // Grow delta 0 makes writes past the capacity fail, even for an owned buffer;
    // YMemoryStreamSetCapacity can still enlarge that one.
    stream->buffer = YBuffer{noMaximum, 0, bufferLength, 0, pBuffer};
    stream->ownsBuffer = ownsBuffer;
    stream->bufferVisible = bufferVisible;
    stream->length = bufferLength;
    return handOut(stream, pHStream);
}

YResult YMemoryStreamCreateFromBuffer(const void* pBuffer, YUInt32 bufferLength, HYStream* pHStream)
{
    // Read-only: the bytes are never written through this stream.
    return YMemoryStreamCreateOnBuffer(const_cast<void*>(pBuffer), bufferLength, Y_FALSE, Y_FALSE, Y_FALSE, pHStream);
}

// The buffer has a fixed size and must outlive the use of the stream, which works on it directly.
YResult YMemoryStreamCreateFromWritableBuffer(void* pBuffer, YUInt32 bufferLength, HYStream* pHStream)
{
    return YMemoryStreamCreateOnBuffer(pBuffer, bufferLength, Y_TRUE, Y_FALSE, Y_FALSE, pHStream);
}

YResult YMemoryStreamCreateWithCallbacks(void* pParam, YMemoryStreamCanLengthGrowToProc pCanLengthGrowToProc,
                                         YMemoryStreamLengthChangedProc pLengthChangedProc, HYStream* pHStream)
{
    Y_CHECK_NOT_NULL(pHStream);
    *pHStream = nullptr;
    // Required because the stream calls both callbacks without testing them.
    Y_CHECK_NOT_NULL(pCanLengthGrowToProc);
    Y_CHECK_NOT_NULL(pLengthChangedProc);
    MemoryStream* stream = nullptr;
    Y_RETURN_IF_FAILED(createWithOwnBuffer(Y_LIST_MIN_CAPACITY, noMaximum, -1, &stream));
    stream->pParam = pParam;
    stream->isEmbedded = Y_TRUE;
    stream->pCanLengthGrowToProc = pCanLengthGrowToProc;
    stream->pLengthChangedProc = pLengthChangedProc;
    return handOut(stream, pHStream);
}

// Lends the pointer: it holds until the block is resized, detached or freed. Bytes past the length
// are not content.
YResult YMemoryStreamGetBuffer(HYStream hStream, void** ppBuffer)
{
    Y_CHECK_HANDLE(hStream, YMemoryStreamTypeDescriptor());
    Y_CHECK_NOT_NULL(ppBuffer);
    const MemoryStream* stream = memoryOf(hStream);
    if (!stream->bufferVisible)
        return y::raise(Y_ERROR_INVALID_OPERATION, L"Memory stream buffer is not publically visible");
    *ppBuffer = stream->buffer.Data;
    return Y_OK;
}

YResult YMemoryStreamGetCapacity(HYStream hStream, YUInt32* pValue)
{
    Y_CHECK_HANDLE(hStream, YMemoryStreamTypeDescriptor());
    Y_CHECK_NOT_NULL(pValue);
    Y_RETURN_IF_FAILED(y::stream::checkOpen(hStream));
    *pValue = memoryOf(hStream)->buffer.Capacity;
    return Y_OK;
}

YResult YMemoryStreamSetCapacity(HYStream hStream, YUInt32 value)
{
    Y_CHECK_HANDLE(hStream, YMemoryStreamTypeDescriptor());
    Y_RETURN_IF_FAILED(y::stream::checkOpen(hStream));
    MemoryStream* stream = memoryOf(hStream);
    // Refuses to cut content; the length has to be reduced first.
    if (value < stream->length) return y::raise(Y_ERROR_ARGUMENT_OUT_OF_RANGE, L"value is less than stream length");
    return changeCapacity(stream, value);
}

// Copies from the start whatever the position is; pBuffer must have room for length bytes. An
// empty stream accepts null.
YResult YMemoryStreamCopyToBuffer(HYStream hStream, void* pBuffer)
{
    Y_CHECK_HANDLE(hStream, YMemoryStreamTypeDescriptor());
    const MemoryStream* stream = memoryOf(hStream);
    if (stream->length == 0) return Y_OK;
    Y_CHECK_NOT_NULL(pBuffer);
    std::memmove(pBuffer, stream->buffer.Data, static_cast<size_t>(stream->length));
    return Y_OK;
}

// Writes the whole content from its start, without regard to the position.
YResult YMemoryStreamWriteTo(HYStream hStream, HYStream hOtherStream)
{
    Y_CHECK_HANDLE(hStream, YMemoryStreamTypeDescriptor());
    Y_RETURN_IF_FAILED(y::stream::checkOpen(hStream));
    const MemoryStream* stream = memoryOf(hStream);
    return YStreamWrite(hOtherStream, stream->buffer.Data, static_cast<YUInt32>(stream->length));
}

// Hands the block to the caller, who frees it with YMemFree, and closes the stream. The block may
// be larger than the reported length. The checks come before any change, so a failed call leaves
// the stream as it was.
YResult YMemoryStreamDetachBuffer(HYStream hStream, void** ppBuffer, YUInt32* pBufferLength)
{
    Y_CHECK_HANDLE(hStream, YMemoryStreamTypeDescriptor());
    Y_RETURN_IF_FAILED(y::stream::checkOpen(hStream));
    MemoryStream* stream = memoryOf(hStream);
    if (!stream->ownsBuffer) return raiseNotOwner();
    Y_CHECK_NOT_NULL(ppBuffer);
    Y_CHECK_NOT_NULL(pBufferLength);
    *ppBuffer = stream->buffer.Data;
    *pBufferLength = static_cast<YUInt32>(stream->length);
    stream->buffer.Data = nullptr;
    stream->buffer.Capacity = 0;
    stream->length = 0;
    stream->position = 0;
    // Set directly, because operations::close would leave an embedded stream open.
    stream->base.isOpen = Y_FALSE;
    return Y_OK;
}

} // extern "C"
