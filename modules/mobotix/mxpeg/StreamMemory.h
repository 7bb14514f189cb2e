// The memory stream: the parser's stream source, fed by another thread. In queue mode
// the producer pushes copies of byte blocks and the reader's read calls take them in
// order, merging each block with the unread rest so that reads see contiguous bytes; a
// pushed end marker ends the stream for good once the bytes before it are read. In
// receive mode it collects received bytes instead (the memory writer's use). Without
// either mode read serves the memory given by setMemory.
#pragma once

#include "modules/mobotix/mxpeg/BlockQueue.h"
#include "modules/mobotix/mxpeg/ComponentIdentity.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace mx {

class StreamMemory : public mxmObject,
                     public IdentifiedComponent,
                     public virtual IStreamSourceMemory,
                     public virtual IStreamReceiver {
public:
    static const ComponentIdentity identity;
    using Invoker = ComponentInvoker<StreamMemory>;

    StreamMemory();
    StreamMemory(const StreamMemory&) = delete;
    StreamMemory& operator=(const StreamMemory&) = delete;
    ~StreamMemory() override;

    void setMemory(std::uint8_t* memory, std::size_t size) override;
    // The buffer's start and, in receive mode, the bytes received, else its size.
    void getMemory(std::uint8_t*& memory, std::size_t& size) override;
    // A blocking push in queue mode waits while 8 MiB are queued unread, until the
    // reader takes a block or the stream is shut down.
    void pushBlock(const std::uint8_t* bytes, std::size_t length) override;
    bool popBlock(std::uint8_t*& bytes, std::size_t& length) override;
    void setQueueMode(bool queueMode) override { queueMode_ = queueMode; }
    void setNonBlocking(int reserved, bool nonBlocking) override;

    // In queue mode a read that would exhaust the unread bytes first takes the next
    // block (waiting for one unless non-blocking). 0 at the end of the stream, at once
    // and for every later call.
    std::int32_t read(std::uint8_t* buffer, std::int32_t maxBytes) override;
    bool hasData() override;
    // Receive mode only: appends to the collecting buffer.
    void receive(const std::uint8_t* bytes, std::size_t length) override;
    // Callable from any thread: frees the buffer and every queued block and wakes a
    // waiting reader and producer; the stream then stays ended.
    void shutDown() override;
    bool errorState() override;
    void setErrorState() override {}
    bool activate() override { return true; }

    // For the memory writer.
    void setReceiveMode(bool receiveMode) { receiveMode_ = receiveMode; }
    // Queues the bytes received so far as one block described by shape and starts a new
    // collection; false (nothing queued) when nothing was received.
    bool queueReceived(const SegmentShape& shape);
    // popBlock with the popped block's description (zero when nothing was taken).
    bool popShapedBlock(std::uint8_t*& bytes, std::size_t& length, SegmentShape& shape);
    bool isNonBlocking() const { return nonBlocking_; }

    // The bytes queued and not yet taken by the reader.
    std::size_t queuedBytes() const { return queue_.queuedBytes(); }

private:
    std::size_t unreadLocked() const { return size_ - readPosition_; }
    void takeBlockLocked();
    void appendUnreadLocked(BlockQueue::Block block);
    void setBufferLocked(std::unique_ptr<std::uint8_t[]> owned, std::uint8_t* start, std::size_t size);
    void growForLocked(std::size_t length);

    // The current buffer: the reader's (or the collector's), guarded by bufferLock_.
    std::mutex bufferLock_;
    std::unique_ptr<std::uint8_t[]> ownedBuffer_;
    std::uint8_t* start_ = nullptr;
    std::size_t size_ = 0;
    std::size_t readPosition_ = 0;
    std::size_t writePosition_ = 0;
    bool ended_ = false;

    std::atomic<bool> receiveMode_{false};
    std::atomic<bool> queueMode_{false};
    std::atomic<bool> nonBlocking_{false};
    BlockQueue queue_;
};

} // namespace mx
