/*
 * Passes bytes between threads through a bounded queue under one mutex. Both sides wait on the
 * same condition variable, so each change of state wakes all waiters, which then test their own
 * condition again.
 */
#include "platform/media/ffmpeg/byte_pipe.h"

#include <algorithm>

namespace media::ffmpeg {

bool BytePipe::write(const uint8_t* data, size_t size)
{
    std::unique_lock lock(mutex_);
    while (size > 0) {
        changed_.wait(lock, [&] { return stopped_ || closed_ || bytes_.size() < capacity_; });
        if (stopped_ || closed_) return false;
        // Writes larger than the free space go in pieces: with capacity 8 and 6 bytes queued, a
        // write of 5 puts in 2, then waits for room for the other 3.
        size_t piece = std::min(size, capacity_ - bytes_.size());
        bytes_.insert(bytes_.end(), data, data + piece);
        data += piece;
        size -= piece;
        changed_.notify_all();
    }
    return true;
}

int64_t BytePipe::read(uint8_t* data, size_t size)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopped_ || closed_ || !bytes_.empty(); });
    if (stopped_) return -1;
    // Closed and drained gives 0 here, the end mark.
    size_t piece = std::min(size, bytes_.size());
    std::copy_n(bytes_.begin(), piece, data);
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<ptrdiff_t>(piece));
    changed_.notify_all();
    return static_cast<int64_t>(piece);
}

void BytePipe::close()
{
    std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
}

void BytePipe::stop()
{
    std::lock_guard lock(mutex_);
    stopped_ = true;
    bytes_.clear();
    changed_.notify_all();
}

void BytePipe::reset()
{
    std::lock_guard lock(mutex_);
    bytes_.clear();
    closed_ = false;
    stopped_ = false;
    changed_.notify_all();
}

} // namespace media::ffmpeg
