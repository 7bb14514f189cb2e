// The first-in first-out queue of byte blocks between a producing and a consuming
// thread. A producer that may wait is held back while the unread bytes reach
// unreadLimit, so that a fast camera is slowed by TCP instead of filling memory.
// Closing it wakes both sides for good: queued blocks are dropped, later pushes are
// dropped and pops return at once.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace mx {

// Describes a queued picture: its width, height and bytes per row.
struct SegmentShape {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t rowBytes = 0;
};

class BlockQueue {
public:
    static constexpr std::size_t unreadLimit = std::size_t{8} << 20;

    // A block of bytes, or (without bytes) the end-of-stream marker.
    struct Block {
        std::unique_ptr<std::uint8_t[]> bytes;
        std::size_t length = 0;
        SegmentShape shape;
        bool isEndMarker() const { return bytes == nullptr; }
    };

    // Appends the block. With waitForRoom a block with bytes first waits while the
    // unread bytes reach unreadLimit. False when the queue is closed (block dropped).
    bool push(Block block, bool waitForRoom);
    // Takes the oldest block; with wait, first waits until one is queued or the queue is
    // closed. Nothing when the queue is empty.
    std::optional<Block> pop(bool wait);
    // Drops every queued block and wakes both sides; the queue stays closed.
    void close();
    bool isClosed() const;
    // The bytes of the queued blocks.
    std::size_t queuedBytes() const;

private:
    mutable std::mutex lock_;
    std::condition_variable blockQueued_;
    std::condition_variable roomMade_;
    std::deque<Block> blocks_;
    std::size_t queuedBytes_ = 0;
    bool closed_ = false;
};

} // namespace mx
