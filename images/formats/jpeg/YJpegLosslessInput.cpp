// Reading a lossless JPEG stream: replayed bytes, then blocks of the stream; markers,
// and the bits of entropy-coded data.
#include "images/formats/jpeg/YJpegLosslessInput.h"

#include "core/YCheck.h"
#include "images/formats/jpeg/YJpegLib.h"

namespace y::images::jpeg {
namespace {

constexpr int markerRst0 = 0xD0;
constexpr int markerRst7 = 0xD7;

} // namespace

LosslessInput::LosslessInput(HYStream stream, const YByte* replay, size_t replaySize)
    : stream_(stream), data_(replay), size_(replaySize)
{
}

int LosslessInput::refill()
{
    if (streamEnded_) return -1;
    block_.resize(streamBufferSize);
    YUInt32 countRead = 0;
    const YResult result = YStreamRead(stream_, block_.data(), streamBufferSize, &countRead);
    if (result < 0) {
        failure_ = raise(Y_ERROR_FAILED);
        countRead = 0;
    }
    data_ = block_.data();
    size_ = countRead;
    position_ = 0;
    if (countRead == 0) {
        streamEnded_ = true;
        return -1;
    }
    return data_[position_++];
}

int LosslessInput::skipToMarker()
{
    for (;;) {
        int value = nextByte();
        if (value < 0) return -1;
        if (value != 0xFF) continue;
        do value = nextByte();
        while (value == 0xFF); // fill bytes
        if (value < 0) return -1;
        if (value != 0) return value; // 0xFF 0x00 is a data byte 0xFF
    }
}

int LosslessInput::nextMarker()
{
    bitCount_ = 0;
    if (pendingMarker_ != 0) {
        const int marker = pendingMarker_;
        pendingMarker_ = 0;
        return marker;
    }
    return skipToMarker();
}

void LosslessInput::startEntropyData()
{
    bits_ = 0;
    bitCount_ = 0;
    exhausted_ = false;
}

bool LosslessInput::fillBits()
{
    while (bitCount_ <= 56 && pendingMarker_ == 0) {
        int value = nextByte();
        if (value == 0xFF) {
            do value = nextByte();
            while (value == 0xFF);
            if (value != 0) {
                pendingMarker_ = value; // a marker code, or -1 at the end
                break;
            }
            value = 0xFF;
        }
        if (value < 0) {
            pendingMarker_ = -1;
            break;
        }
        bits_ = bits_ << 8 | static_cast<uint64_t>(value);
        bitCount_ += 8;
    }
    return bitCount_ > 0;
}

uint32_t LosslessInput::bits(int count)
{
    if (bitCount_ < count) fillBits();
    const uint32_t mask = (uint32_t{1} << count) - 1;
    if (bitCount_ < count) {
        // The bits that are left, then zero bits.
        exhausted_ = true;
        const uint32_t value = static_cast<uint32_t>(bits_ << (count - bitCount_)) & mask;
        bitCount_ = 0;
        return value;
    }
    bitCount_ -= count;
    return static_cast<uint32_t>(bits_ >> bitCount_) & mask;
}

bool LosslessInput::takeRestartMarker()
{
    bitCount_ = 0;
    if (pendingMarker_ == 0) pendingMarker_ = skipToMarker();
    if (pendingMarker_ >= markerRst0 && pendingMarker_ <= markerRst7) {
        pendingMarker_ = 0;
        exhausted_ = false;
        return true;
    }
    exhausted_ = true;
    return false;
}

} // namespace y::images::jpeg
