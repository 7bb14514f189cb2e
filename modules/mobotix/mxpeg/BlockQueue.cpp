/*
 * Passes byte blocks from one thread to another under a single mutex, with a condition variable
 * for each direction of waiting. Push adds a block's length to the byte count, pop takes it off
 * and close sets it to zero.
 */
#include "modules/mobotix/mxpeg/BlockQueue.h"

namespace mx {

bool BlockQueue::push(Block block, bool waitForRoom)
{
    std::unique_lock guard(lock_);
    // The end marker skips the wait, so a full queue can't hold it back.
    if (waitForRoom && !block.isEndMarker()) {
        roomMade_.wait(guard, [this] { return closed_ || queuedBytes_ < unreadLimit; });
    }
    if (closed_) {
        return false;
    }
    queuedBytes_ += block.length;
    blocks_.push_back(std::move(block));
    guard.unlock();
    blockQueued_.notify_one();
    return true;
}

std::optional<BlockQueue::Block> BlockQueue::pop(bool wait)
{
    std::unique_lock guard(lock_);
    if (wait) {
        blockQueued_.wait(guard, [this] { return closed_ || !blocks_.empty(); });
    }
    if (blocks_.empty()) {
        return std::nullopt;
    }
    Block block = std::move(blocks_.front());
    blocks_.pop_front();
    queuedBytes_ -= block.length;
    guard.unlock();
    roomMade_.notify_all();
    return block;
}

void BlockQueue::close()
{
    std::deque<Block> dropped;
    {
        std::lock_guard guard(lock_);
        closed_ = true;
        // Swapped out so that the blocks are freed after the lock is released.
        dropped.swap(blocks_);
        queuedBytes_ = 0;
    }
    blockQueued_.notify_all();
    roomMade_.notify_all();
}

bool BlockQueue::isClosed() const
{
    std::lock_guard guard(lock_);
    return closed_;
}

std::size_t BlockQueue::queuedBytes() const
{
    std::lock_guard guard(lock_);
    return queuedBytes_;
}

} // namespace mx
