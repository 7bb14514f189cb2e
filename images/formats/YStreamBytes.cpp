// Taking a stream's remaining bytes into memory, in place where the stream is memory.
#include "images/formats/YStreamBytes.h"

#include "core/YCheck.h"
#include "core/YMemory.h"
#include "core/YMemoryStream.h"
#include "core/YObject.h"

namespace y::images {

namespace {

bool isMemoryStream(HYStream hStream) { return YTypeIsInstance(YMemoryStreamTypeDescriptor(), hStream) != 0; }

} // namespace

StreamBytes::~StreamBytes() { YMemFree(ownBlock_); }

YResult StreamBytes::load(HYStream hStream)
{
    YInt64 length = 0;
    Y_RETURN_IF_FAILED(YStreamGetLength(hStream, &length));
    YInt64 position = 0;
    Y_RETURN_IF_FAILED(YStreamGetPosition(hStream, &position));
    const YInt64 remaining = position < length ? length - position : 0;
    if (remaining > YInt64{Y_SIZE_TYPE_MAX}) return raise(Y_ERROR_OUT_OF_MEMORY);
    const auto count = static_cast<YSizeType>(remaining);

    if (isMemoryStream(hStream)) {
        void* buffer = nullptr;
        Y_RETURN_IF_FAILED(YMemoryStreamGetBuffer(hStream, &buffer));
        data_ = count == 0 ? nullptr : static_cast<const YByte*>(buffer) + position;
    } else if (count > 0) {
        Y_RETURN_IF_FAILED(YMemAlloc(count, &ownBlock_));
        YUInt32 countRead = 0;
        Y_RETURN_IF_FAILED(YStreamRead(hStream, ownBlock_, count, &countRead));
        if (countRead != count) return raise(Y_ERROR_IO);
        data_ = static_cast<const YByte*>(ownBlock_);
    }
    stream_ = hStream;
    start_ = position;
    size_ = count;
    return Y_OK;
}

YResult StreamBytes::consume(YSizeType count)
{
    if (count > size_) return raise(Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    return YStreamSetPosition(stream_, start_ + count);
}

} // namespace y::images
