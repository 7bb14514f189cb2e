// Feeds the input to the BMP memory load with an information record. A load either
// fails leaving the handle variable alone, or gives an image; a small image must then
// save with its default settings and load again: to the same format and pixel values
// for 8-bit channels and palette indices, to 8-bit channels for 16-bit ones.
#include "core/YErrors.h"
#include "core/YMemory.h"
#include "fuzz/saved_bytes_fuzz.h"
#include "images/YImagePixels.h"
#include "images/formats/bmp/YBmp.h"

#include <cstdint>
#include <cstring>

namespace {

using yfuzz::require;

// Headers that promise more pixels than this are left alone: the library allocates the
// whole image before it decodes, which is the allocator's business, not the decoder's.
constexpr uint64_t maxPixels = uint64_t{1} << 22;
// Images up to this many pixels also go through the save and reload check.
constexpr uint64_t maxRoundTripPixels = uint64_t{1} << 16;

uint32_t littleEndian(const uint8_t* bytes, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) value |= uint32_t{bytes[i]} << (8 * i);
    return value;
}

// The larger of a dimension taken unsigned and taken as the absolute of a signed value.
uint64_t dimension(uint32_t stored, int bytes)
{
    const uint32_t signBit = 1u << (8 * bytes - 1);
    const uint64_t magnitude = (stored & signBit) != 0 ? (uint64_t{1} << (8 * bytes)) - stored : stored;
    const uint64_t larger = magnitude > stored ? magnitude : stored;
    return larger == 0 ? 1 : larger;
}

bool declaresTooManyPixels(const uint8_t* data, size_t size)
{
    if (size >= 6 && data[0] == 0 && data[1] == 0) {
        return dimension(littleEndian(data + 2, 2), 2) * dimension(littleEndian(data + 4, 2), 2) > maxPixels;
    }
    if (size < 18 || data[0] != 'B' || data[1] != 'M') return false;
    const int bytes = littleEndian(data + 14, 4) == 12 ? 2 : 4;
    if (size < 18 + 2 * size_t(bytes)) return false;
    return dimension(littleEndian(data + 18, bytes), bytes) * dimension(littleEndian(data + 18 + bytes, bytes), bytes) >
           maxPixels;
}

bool samePixels(HYImage a, HYImage b, uint32_t width, uint32_t height, bool indexed)
{
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t valueA[16] = {}, valueB[16] = {};
            if (indexed) {
                YUInt32 indexA = 0, indexB = 0;
                require(YImageGetPixelIndex(a, x, y, &indexA) == 0 && YImageGetPixelIndex(b, x, y, &indexB) == 0);
                if (indexA != indexB) return false;
                continue;
            }
            require(YImageGetPixel(a, x, y, valueA) == 0 && YImageGetPixel(b, x, y, valueB) == 0);
            if (std::memcmp(valueA, valueB, sizeof valueA) != 0) return false;
        }
    }
    return true;
}

void checkRoundTrip(HYImage image, uint32_t width, uint32_t height)
{
    void* buffer = nullptr;
    YSizeType size = 0;
    require(YBmpSaveImageToMemory(image, &buffer, &size) == 0);
    HYImage again = nullptr;
    require(YBmpLoadImageFromMemory(buffer, size, &again) == 0);
    YMemFree(buffer);
    YPixelFormat format = 0, formatAgain = 0;
    require(YImageGetPixelFormat(image, &format) == 0 && YImageGetPixelFormat(again, &formatAgain) == 0);
    if (format == 0x403003 || format == 0x404103) {
        require(formatAgain == (format == 0x403003 ? 0x303003u : 0x304103u));
    } else {
        require(format == formatAgain);
        require(samePixels(image, again, width, height, (format >> 24 & 0xF) != 0));
    }
    YObjectFree(again);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSizeType bufferSize = 0;
    if (!yfuzz::prepareInput(size, &bufferSize)) return 0;
    if (declaresTooManyPixels(data, size)) return 0;

    HYImage sentinel = reinterpret_cast<HYImage>(0x51);
    HYImage image = sentinel;
    YBmpInfo info{};
    const uint8_t none = 0; // an empty input still comes as a buffer
    const YResult result = YBmpLoadImageFromMemoryEx(size == 0 ? &none : data, bufferSize, 0, &info, &image);
    if (result < 0) {
        require(image == sentinel && info.colourTable == nullptr);
        require(result == Y_ERROR_FORMAT || result == Y_ERROR_END_OF_STREAM || result == Y_ERROR_NOT_IMPLEMENTED ||
                result == Y_ERROR_NOT_SUPPORTED || result == Y_ERROR_ARGUMENT ||
                result == Y_ERROR_ARGUMENT_OUT_OF_RANGE || result == Y_ERROR_OUT_OF_MEMORY);
        return 0;
    }
    require(image != nullptr && image != sentinel);
    require((info.colourTable == nullptr) == (info.colourTableSize == 0));
    YMemFree(info.colourTable);
    YUInt32 width = 0, height = 0;
    require(YImageGetWidth(image, &width) == 0 && YImageGetHeight(image, &height) == 0);
    if (uint64_t{width} * height <= maxRoundTripPixels) checkRoundTrip(image, width, height);
    YObjectFree(image);
    return 0;
}
