// The two decompressors of TIFF strips and tiles. Both stop without error where the data
// is short or malformed and leave the rest of the output as it was.
#include "images/formats/tiff/YTiffInternal.h"

#include <array>
#include <cstring>
#include <memory>

namespace y::images::tiff {
namespace {

// Codes of LZW data, read most significant bit first.
class CodeReader {
public:
    CodeReader(const uint8_t* input, size_t size) : input_(input), size_(size) {}

    // False at the end of the input.
    bool read(YUInt32 width, YUInt32* pCode)
    {
        while (count_ < width) {
            if (at_ == size_) return false;
            buffer_ = buffer_ << 8 | input_[at_++];
            count_ += 8;
        }
        count_ -= width;
        *pCode = static_cast<YUInt32>(buffer_ >> count_) & ((1u << width) - 1);
        return true;
    }

private:
    const uint8_t* input_;
    size_t size_;
    size_t at_ = 0;
    uint64_t buffer_ = 0;
    YUInt32 count_ = 0;
};

class LzwDecoder {
public:
    LzwDecoder(uint8_t* output, size_t size) : output_(output), size_(size)
    {
        for (YUInt32 i = 0; i < 256; ++i) table_[i] = {1, static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0};
    }

    void run(CodeReader& codes)
    {
        reset();
        YUInt32 code = 0;
        while (written_ < size_ && codes.read(width_, &code)) {
            if (code == endOfInformation) return;
            if (code == clear) {
                reset();
                continue;
            }
            if (!step(code)) return;
        }
    }

private:
    static constexpr YUInt32 clear = 256;
    static constexpr YUInt32 endOfInformation = 257;
    static constexpr YUInt32 firstFree = 258;
    static constexpr YUInt32 tableSize = 4096;

    struct Entry {
        YUInt32 length;
        uint8_t first;
        uint8_t last;
        uint16_t prefix;
    };

    void reset()
    {
        width_ = 9;
        next_ = firstFree;
        previous_ = -1;
    }

    // One code after the first of a table; false where decoding stops.
    bool step(YUInt32 code)
    {
        if (previous_ < 0) {
            if (code >= next_) return false;
            previous_ = static_cast<int32_t>(code);
            return emit(code);
        }
        if (code > next_ || next_ == tableSize) return false;
        const Entry& prior = table_[previous_];
        const uint8_t first = code < next_ ? table_[code].first : prior.first;
        table_[next_] = {prior.length + 1, prior.first, first, static_cast<uint16_t>(previous_)};
        ++next_;
        // The early switch of TIFF LZW: wider codes once entries 510, 1022 and 2046 exist.
        if (next_ == 511 || next_ == 1023 || next_ == 2047) ++width_;
        previous_ = static_cast<int32_t>(code);
        return emit(code);
    }

    // Writes the code's string; false when it would pass the end of the output.
    bool emit(YUInt32 code)
    {
        const Entry* entry = &table_[code];
        if (entry->length > size_ - written_) return false;
        const size_t end = written_ + entry->length;
        for (size_t at = end; at > written_; entry = &table_[entry->prefix]) output_[--at] = entry->last;
        written_ = end;
        return true;
    }

    uint8_t* output_;
    size_t size_;
    size_t written_ = 0;
    YUInt32 width_ = 9;
    YUInt32 next_ = firstFree;
    int32_t previous_ = -1;
    std::array<Entry, tableSize> table_{};
};

} // namespace

void decodeLzw(const uint8_t* input, size_t inputSize, uint8_t* output, size_t outputSize)
{
    CodeReader codes(input, inputSize);
    auto decoder = std::make_unique<LzwDecoder>(output, outputSize);
    decoder->run(codes);
}

void decodePackBits(const uint8_t* input, size_t inputSize, uint8_t* output, size_t outputSize)
{
    size_t in = 0, out = 0;
    while (in < inputSize) {
        const auto n = static_cast<int8_t>(input[in++]);
        if (n == -128) continue;
        if (n < 0) {
            const size_t run = size_t(1 - n);
            if (in == inputSize || run > outputSize - out) return;
            std::memset(output + out, input[in++], run);
            out += run;
        } else {
            const size_t run = size_t(n) + 1;
            if (run > inputSize - in || run > outputSize - out) return;
            std::memcpy(output + out, input + in, run);
            in += run;
            out += run;
        }
    }
}

} // namespace y::images::tiff
