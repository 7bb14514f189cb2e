// A source filter for media-layer tests: one output pin ("Output") that plays a
// stream of numbered RGB frames, 24 or 32 bits, each frameDuration long, and then ends
// the stream. Every activation starts again from frame 0.
#pragma once

#include "platform/media/source.h"

#include <atomic>
#include <cstdint>
#include <set>

namespace ytest {

struct TestStream {
    int width = 8;
    int height = 4;
    int bitCount = 24;
    int frames = 10; // negative: for ever
    media::REFERENCE_TIME frameDuration = 40 * 10000; // 40 ms
    bool timed = true; // whether samples carry times
    std::set<int> shortFrames; // frames whose sample is one byte shorter than the image
    int failAt = -1; // the frame whose filling fails with E_FAIL (negative: none)
};

// The same stream delivered as fast as it is taken: its samples carry no times.
TestStream unpacedStream(int frames);

// An uncompressed RGB video type (FORMAT_VideoInfo) of the given size and depth; the
// compression code and subtype can be set to make types a filter should refuse.
media::CMediaType rgbVideoType(int width, int height, int bitCount, uint32_t compression = media::BI_RGB,
                               const media::GUID& subtype = media::MEDIASUBTYPE_RGB24);

// Byte offset of frame index: its index in the first four bytes (little-endian), a
// pattern of both after them.
uint8_t framePatternByte(int index, size_t offset);
int64_t imageSizeOf(const TestStream& stream);

class TestSource final : public media::CSource {
public:
    static media::ComPtr<TestSource> create(const TestStream& stream);

    media::IPin* output();
    // The media type the pin offers and takes.
    const media::CMediaType& mediaType() const { return type_; }
    // Samples delivered downstream since the filter was made.
    int delivered() const { return delivered_.load(); }

private:
    class Stream;

    explicit TestSource(const TestStream& stream);

    media::CMediaType type_;
    std::atomic<int> delivered_{0};
};

} // namespace ytest
