// The memory writer: the frame dumper's segmented stream receiver. It collects each
// picture's bytes in an embedded memory stream (receive mode) and queues the finished
// picture, with its width, height and row bytes, for popSegment.
#pragma once

#include "modules/mobotix/mxpeg/StreamMemory.h"

namespace mx {

class MemoryWriter : public mxmObject,
                     public IdentifiedComponent,
                     public virtual IMemoryWriter,
                     public virtual IStreamSource {
public:
    static const ComponentIdentity identity;
    using Invoker = ComponentInvoker<MemoryWriter>;

    MemoryWriter();

    void receive(const std::uint8_t* bytes, std::size_t length) override;
    // Queues what was received as one segment of that shape; nothing when nothing was
    // received.
    void endSegment(std::int32_t width, std::int32_t height, std::int32_t rowBytes) override;
    // The oldest segment with its own shape (the caller frees the bytes with delete[]);
    // true, with null bytes and a zero shape, when nothing was taken.
    bool popSegment(std::uint8_t*& bytes, std::size_t& length, std::int32_t& width, std::int32_t& height,
                    std::int32_t& rowBytes) override;

    void setMemory(std::uint8_t* memory, std::size_t size) override { stream_.setMemory(memory, size); }
    void getMemory(std::uint8_t*& memory, std::size_t& size) override { stream_.getMemory(memory, size); }
    void pushBlock(const std::uint8_t* bytes, std::size_t length) override { stream_.pushBlock(bytes, length); }
    bool popBlock(std::uint8_t*& bytes, std::size_t& length) override { return stream_.popBlock(bytes, length); }
    void setQueueMode(bool queueMode) override { stream_.setQueueMode(queueMode); }
    void setNonBlocking(int reserved, bool nonBlocking) override { stream_.setNonBlocking(reserved, nonBlocking); }
    std::int32_t read(std::uint8_t* buffer, std::int32_t maxBytes) override { return stream_.read(buffer, maxBytes); }
    bool hasData() override { return stream_.hasData(); }
    void shutDown() override { stream_.shutDown(); }
    bool errorState() override { return false; }
    void setErrorState() override {}
    bool activate() override { return true; }

private:
    StreamMemory stream_;
};

} // namespace mx
