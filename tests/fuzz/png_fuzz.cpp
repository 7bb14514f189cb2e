// Feeds the input to the PNG memory load. A load either fails with -1 "Operation
// failed" (or a passed-on allocation or creation error) leaving the handle variable
// alone, or gives an image; a small image must then save and load again to the same
// format and pixel values.
#include "core/YCore.h"
#include "core/YErrors.h"
#include "core/YMemory.h"
#include "images/YImagePixels.h"
#include "images/YPng.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define FUZZ_CHECK(condition)                                                                \
    do {                                                                                     \
        if (!(condition)) {                                                                  \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                    \
        }                                                                                    \
    } while (0)

namespace {

// Headers that promise more pixels than this are left alone: the library allocates the
// whole image before it decodes, so a 30-byte input may ask for gigabytes, which is the
// allocator's business and not the decoder's.
constexpr uint64_t maxPixels = uint64_t{1} << 22;
// Images up to this many pixels also go through the save and reload check.
constexpr uint64_t maxRoundTripPixels = 4096;

uint32_t bigEndian32(const uint8_t* bytes)
{
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

bool headerTooLarge(const uint8_t* data, size_t size)
{
    if (size < 24 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
    return uint64_t{bigEndian32(data + 16)} * bigEndian32(data + 20) > maxPixels;
}

bool samePixels(HYImage a, HYImage b, uint32_t width, uint32_t height)
{
    uint8_t valueA[16], valueB[16];
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            std::memset(valueA, 0, sizeof valueA);
            std::memset(valueB, 0, sizeof valueB);
            FUZZ_CHECK(YImageGetPixel(a, x, y, valueA) == 0);
            FUZZ_CHECK(YImageGetPixel(b, x, y, valueB) == 0);
            if (std::memcmp(valueA, valueB, sizeof valueA) != 0) return false;
        }
    }
    return true;
}

void checkRoundTrip(HYImage image, const YPngInfo& info)
{
    void* buffer = nullptr;
    YSizeType size = 0;
    FUZZ_CHECK(YPngSaveImageToMemory(image, 1, &buffer, &size) == 0);
    HYImage again = nullptr;
    FUZZ_CHECK(YPngLoadImageFromMemory(buffer, size, &again) == 0);
    YMemFree(buffer);
    YPixelFormat format = 0, formatAgain = 0;
    FUZZ_CHECK(YImageGetPixelFormat(image, &format) == 0 && YImageGetPixelFormat(again, &formatAgain) == 0);
    FUZZ_CHECK(format == formatAgain);
    FUZZ_CHECK(samePixels(image, again, info.width, info.height));
    YObjectFree(again);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = (YCoreStartup(), true);
    (void)started;
    if (headerTooLarge(data, size) || size > UINT32_MAX) return 0;

    HYImage sentinel = reinterpret_cast<HYImage>(0x51);
    HYImage image = sentinel;
    YPngInfo info = {0, 0};
    const YResult result = YPngLoadImageFromMemoryEx(data, static_cast<YSizeType>(size), &info, &image);
    if (result < 0) {
        FUZZ_CHECK(image == sentinel);
        FUZZ_CHECK(result == Y_ERROR_FAILED || result == Y_ERROR_OUT_OF_MEMORY || result == Y_ERROR_ARGUMENT ||
                   result == Y_ERROR_ARGUMENT_OUT_OF_RANGE);
        return 0;
    }
    FUZZ_CHECK(result == 0 && image != nullptr && image != sentinel);
    FUZZ_CHECK(info.width >= 1 && info.width <= 1000000 && info.height >= 1 && info.height <= 1000000);
    if (uint64_t{info.width} * info.height <= maxRoundTripPixels) checkRoundTrip(image, info);
    YObjectFree(image);
    return 0;
}
