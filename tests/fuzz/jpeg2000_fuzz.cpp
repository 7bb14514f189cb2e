// Feeds the input to the JPEG 2000 memory load. A load either fails (-1 "Operation
// failed", -6 for boxes the image cannot hold, or a passed-on image creation or
// allocation error) leaving the handle variable alone, or gives an image; a small image
// must then save losslessly and load again to the same pixel values when its format is
// one the writer keeps.
//
// Codestreams that promise more than 2^22 pixels are left alone: OpenJPEG allocates the
// whole image before decoding, which is the allocator's business, not the decoder's.
#include "core/YErrors.h"
#include "core/YMemory.h"
#include "fuzz/image_fuzz.h"
#include "fuzz/saved_bytes_fuzz.h"
#include "images/YImagePixels.h"
#include "images/formats/jpeg2000/YJpeg2000.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

using yfuzz::require;
using yfuzz::samePixels;

constexpr uint64_t maxPixels = uint64_t{1} << 22;
constexpr uint64_t maxRoundTripPixels = 4096;

uint32_t bigEndian32(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }

// Any SOC marker followed by a SIZ segment whose image area is too large, wherever it
// lies in the input (the box layer decides which one is the codestream).
bool promisesTooManyPixels(const uint8_t* data, size_t size)
{
    for (size_t at = 0; at + 4 + 2 + 2 + 16 <= size; ++at) {
        if (data[at] != 0xFF || data[at + 1] != 0x4F || data[at + 2] != 0xFF || data[at + 3] != 0x51) continue;
        const uint8_t* siz = data + at + 6 + 2; // after the marker, length and capabilities
        const uint64_t width = bigEndian32(siz) - uint64_t{std::min(bigEndian32(siz + 8), bigEndian32(siz))};
        const uint64_t height = bigEndian32(siz + 4) - uint64_t{std::min(bigEndian32(siz + 12), bigEndian32(siz + 4))};
        if (width * height > maxPixels || bigEndian32(siz) > maxPixels || bigEndian32(siz + 4) > maxPixels) return true;
    }
    return false;
}

// Formats the writer takes as they stand: 8 or 16 bits, planar when several channels.
bool writerKeeps(YPixelFormat format)
{
    const uint32_t bits = 1u << (format >> 20 & 0xF);
    const uint32_t channels = format >> 12 & 0xF;
    return (bits == 8 || bits == 16) && (format >> 24 & 0xF) == 0 && channels <= 4;
}

void checkRoundTrip(HYImage image, uint32_t width, uint32_t height)
{
    YPixelFormat format = 0;
    require(YImageGetPixelFormat(image, &format) == 0);
    if (!writerKeeps(format)) return;
    YJpeg2000WriteInfo settings = {};
    settings.resolutionCount = 6;
    settings.layerCount = 1;
    void* buffer = nullptr;
    YSizeType size = 0;
    require(YJpeg2000SaveImageToMemoryEx(image, &settings, &buffer, &size) == 0);
    HYImage again = nullptr;
    require(YJpeg2000LoadImageFromMemory(buffer, size, &again) == 0);
    YMemFree(buffer);
    YPixelFormat formatAgain = 0;
    require(YImageGetPixelFormat(again, &formatAgain) == 0 && formatAgain == format);
    require(samePixels(image, again, width, height));
    YObjectFree(again);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSizeType bufferSize = 0;
    if (!yfuzz::prepareInput(size, &bufferSize)) return 0;
    if (promisesTooManyPixels(data, size)) return 0;

    HYImage sentinel = reinterpret_cast<HYImage>(0x51);
    HYImage image = sentinel;
    const uint8_t none = 0; // an empty input still comes as a buffer
    const YResult result = YJpeg2000LoadImageFromMemory(size == 0 ? &none : data, bufferSize, &image);
    if (result < 0) {
        require(image == sentinel);
        require(result == Y_ERROR_FAILED || result == Y_ERROR_NOT_SUPPORTED || result == Y_ERROR_OUT_OF_MEMORY ||
                result == Y_ERROR_ARGUMENT || result == Y_ERROR_ARGUMENT_OUT_OF_RANGE);
        return 0;
    }
    require(result == 0 && image != nullptr && image != sentinel);
    YUInt32 width = 0, height = 0;
    require(YImageGetWidth(image, &width) == 0 && YImageGetHeight(image, &height) == 0);
    if (uint64_t{width} * height <= maxRoundTripPixels) checkRoundTrip(image, width, height);
    YObjectFree(image);
    return 0;
}
