// Feeds the input to the PNG memory load. A load either fails (-1 "Operation failed", or
// a passed-on allocation or image creation error) leaving the handle variable alone, or
// gives an image; a small image must then save and load again to the same format and
// pixel values. The one image whose save may fail is a palette image with an index
// beyond its palette, which libpng reads but (mostly) refuses to write.
//
// The chunk CRCs of the input are mended first, so that mutations reach the chunk
// parsers and the decoder instead of stopping at the first checksum (damaged CRCs are
// the unit tests' business).
#include "core/YErrors.h"
#include "core/YMemory.h"
#include "fuzz/image_fuzz.h"
#include "fuzz/saved_bytes_fuzz.h"
#include "images/YImagePixels.h"
#include "images/formats/png/YPng.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using yfuzz::require;
using yfuzz::samePixels;

// Headers that promise more pixels than this are left alone: the library allocates the
// whole image before it decodes, so a 40-byte input may ask for gigabytes, which is the
// allocator's business and not the decoder's.
constexpr uint64_t maxPixels = uint64_t{1} << 22;
// Images up to this many pixels also go through the save and reload check.
constexpr uint64_t maxRoundTripPixels = 4096;

uint32_t bigEndian32(const uint8_t* bytes)
{
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

bool headerTooLarge(const std::vector<uint8_t>& png)
{
    if (png.size() < 24 || std::memcmp(png.data() + 12, "IHDR", 4) != 0) return false;
    return uint64_t{bigEndian32(png.data() + 16)} * bigEndian32(png.data() + 20) > maxPixels;
}

// Rewrites the CRC of every whole chunk after the 8-byte signature.
void mendChunkCrcs(std::vector<uint8_t>& png)
{
    size_t at = 8;
    while (at + 12 <= png.size()) {
        const uint64_t length = bigEndian32(png.data() + at);
        if (length > png.size() - at - 12) break;
        const auto crc = static_cast<uint32_t>(crc32(0, png.data() + at + 4, static_cast<uInt>(length + 4)));
        uint8_t* out = png.data() + at + 8 + length;
        for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        at += 12 + length;
    }
}

bool hasIndexBeyondPalette(HYImage image, uint32_t width, uint32_t height)
{
    YPixelFormat format = 0;
    require(YImageGetPixelFormat(image, &format) == 0);
    if ((format >> 24 & 0xF) == 0) return false; // no palette index
    YUInt32 paletteLength = 0;
    require(YImageGetPaletteLength(image, &paletteLength) == 0);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            YUInt32 index = 0;
            require(YImageGetPixelIndex(image, x, y, &index) == 0);
            if (index >= paletteLength) return true;
        }
    }
    return false;
}

void checkRoundTrip(HYImage image, const YPngInfo& info)
{
    void* buffer = nullptr;
    YSizeType size = 0;
    const YResult saved = YPngSaveImageToMemory(image, 1, &buffer, &size);
    if (saved < 0) {
        require(saved == Y_ERROR_FAILED && buffer == nullptr && hasIndexBeyondPalette(image, info.width, info.height));
        return;
    }
    HYImage again = nullptr;
    require(YPngLoadImageFromMemory(buffer, size, &again) == 0);
    YMemFree(buffer);
    YPixelFormat format = 0, formatAgain = 0;
    require(YImageGetPixelFormat(image, &format) == 0 && YImageGetPixelFormat(again, &formatAgain) == 0);
    require(format == formatAgain);
    require(samePixels(image, again, info.width, info.height));
    YObjectFree(again);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSizeType bufferSize = 0;
    if (!yfuzz::prepareInput(size, &bufferSize)) return 0;
    std::vector<uint8_t> png(data, data + size);
    mendChunkCrcs(png);
    if (headerTooLarge(png)) return 0;

    HYImage sentinel = reinterpret_cast<HYImage>(0x51);
    HYImage image = sentinel;
    YPngInfo info = {0, 0};
    const uint8_t none = 0; // an empty input still comes as a buffer
    const YResult result = YPngLoadImageFromMemoryEx(png.empty() ? &none : png.data(), bufferSize, &info, &image);
    if (result < 0) {
        require(image == sentinel);
        require(result == Y_ERROR_FAILED || result == Y_ERROR_OUT_OF_MEMORY || result == Y_ERROR_ARGUMENT ||
                result == Y_ERROR_ARGUMENT_OUT_OF_RANGE);
        return 0;
    }
    require(result == 0 && image != nullptr && image != sentinel);
    require(info.width >= 1 && info.width <= 1000000 && info.height >= 1 && info.height <= 1000000);
    if (uint64_t{info.width} * info.height <= maxRoundTripPixels) checkRoundTrip(image, info);
    YObjectFree(image);
    return 0;
}
