// A bounded pipe of bytes between two threads: a filter's input pin writes the bytes it
// receives, a reading thread takes them in pieces of any size. A writer waits while the
// pipe is full and a reader while it is empty, so neither side runs ahead of the other
// by more than the capacity; closing (the stream ended) lets the reader drain what is
// left, and stopping releases both sides at once.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

namespace media::ffmpeg {

class BytePipe {
public:
    explicit BytePipe(size_t capacity) : capacity_(capacity) {}

    // False when the pipe is stopped or closed: the bytes were not taken.
    bool write(const uint8_t* data, size_t size);
    // Up to size bytes once some are there: how many, 0 at the end of a closed pipe, -1
    // once stopped.
    int64_t read(uint8_t* data, size_t size);

    // No more bytes will come.
    void close();
    // Both sides give up now; what is in the pipe is dropped.
    void stop();
    // Empty and open again, for a new stream.
    void reset();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<uint8_t> bytes_;
    size_t capacity_;
    bool closed_ = false;
    bool stopped_ = false;
};

} // namespace media::ffmpeg
