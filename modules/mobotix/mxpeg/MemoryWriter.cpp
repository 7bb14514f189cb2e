#include "modules/mobotix/mxpeg/MemoryWriter.h"

namespace mx {

namespace {

constexpr const char* memoryWriterInterfaces[] = {
    "IMemoryWriter", "ISupportsMemorySpecification", "ISegmentedStreamReceiver", "IStreamReceiver", "IErrorState",
};

} // namespace

const ComponentIdentity MemoryWriter::identity{"MemoryWriter", memoryWriterInterfaces};

MemoryWriter::MemoryWriter() : IdentifiedComponent(identity)
{
    stream_.setReceiveMode(true);
}

void MemoryWriter::receive(const std::uint8_t* bytes, std::size_t length)
{
    stream_.receive(bytes, length);
}

void MemoryWriter::endSegment(std::int32_t width, std::int32_t height, std::int32_t rowBytes)
{
    stream_.queueReceived(SegmentShape{width, height, rowBytes});
}

bool MemoryWriter::popSegment(std::uint8_t*& bytes, std::size_t& length, std::int32_t& width, std::int32_t& height,
                              std::int32_t& rowBytes)
{
    SegmentShape shape;
    const bool nothingTaken = stream_.popShapedBlock(bytes, length, shape);
    width = shape.width;
    height = shape.height;
    rowBytes = shape.rowBytes;
    return nothingTaken;
}

} // namespace mx
