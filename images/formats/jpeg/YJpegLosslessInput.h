// The bytes of a lossless JPEG stream as its decoder takes them: first the bytes that
// the marker scan already read, then the stream in 4096-byte blocks. The same reader
// serves the marker segments, byte by byte, and the entropy-coded data, bit by bit with
// the stuffed zero byte after every 0xFF data byte removed.
#pragma once

#include "core/YStream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace y::images::jpeg {

class LosslessInput {
public:
    // replay (may be empty) must stay valid as long as the reader is used.
    LosslessInput(HYStream stream, const YByte* replay, size_t replaySize);

    // The next byte, or -1 at the end of the stream. A failing read also ends the
    // stream; it is recorded as -1 "Operation failed" and kept in failure().
    int nextByte() { return position_ < size_ ? data_[position_++] : refill(); }
    YResult failure() const { return failure_; }

    // The code of the next marker, skipping whatever comes before it (the rest of
    // entropy-coded data, stray and fill bytes); a marker that ended entropy-coded data
    // comes first. -1 at the end of the stream.
    int nextMarker();

    // Entropy-coded data begins at the current byte.
    void startEntropyData();

    // The next bit, most significant first. Beyond the data (at a marker or the end of
    // the stream) bits are 0 and exhausted() turns true.
    int bit()
    {
        if (bitCount_ == 0 && !fillBits()) {
            exhausted_ = true;
            return 0;
        }
        --bitCount_;
        return static_cast<int>(bits_ >> bitCount_) & 1;
    }

    // The next count bits (at most 16) as a number, first bit highest.
    uint32_t bits(int count);

    // Whether bits were asked for beyond the data since the data began or since the
    // last restart marker.
    bool exhausted() const { return exhausted_; }

    // At the end of a restart interval: drops the bits left of the interval and takes
    // the restart marker that follows it, which begins the next interval. When something
    // else follows, the data stays exhausted and false is returned.
    bool takeRestartMarker();

private:
    int refill();
    // Moves whole bytes of data into the bit buffer until it is nearly full or a marker
    // or the end of the stream comes; false when it holds no bit.
    bool fillBits();
    // Reads up to the next marker from the bytes; -1 at the end of the stream.
    int skipToMarker();

    HYStream stream_;
    const YByte* data_;
    size_t size_;
    size_t position_ = 0;
    std::vector<YByte> block_;
    bool streamEnded_ = false;
    YResult failure_ = 0;

    uint64_t bits_ = 0;
    int bitCount_ = 0;
    int pendingMarker_ = 0; // a marker that ended the data; -1 for the end of the stream
    bool exhausted_ = false;
};

} // namespace y::images::jpeg
