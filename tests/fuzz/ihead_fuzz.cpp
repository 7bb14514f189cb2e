// Loads the input as a NIST IHead image from memory: it gives an image with its header
// record, or one of the load's failure codes, leaving the handle variable alone. An
// image that loads is saved again (8-bit gray) and loaded back: same size, and for 8-bit
// unsigned images the same pixels.
#include "core/YErrors.h"
#include "core/YMemory.h"
#include "fuzz/saved_bytes_fuzz.h"
#include "images/YImagePixels.h"
#include "images/formats/ihead/YIHead.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using yfuzz::require;

// Headers that promise more pixel bytes than this are left alone: the image is made
// before its data is read, so a short input may ask for gigabytes, which is the
// allocator's business and not the reader's.
constexpr uint64_t maxPixelBytes = uint64_t{1} << 22;
// Images up to this many pixels also go through the save and reload check.
constexpr uint64_t maxRoundTripPixels = 1 << 16;

// A number field as the reader takes it, leniently: 0 when it does not parse.
uint64_t numberAt(const uint8_t* data, size_t size, size_t offset)
{
    if (size < offset + 8) return 0;
    char field[9] = {};
    std::memcpy(field, data + offset, 8);
    const long value = std::strtol(field, nullptr, 10);
    return value > 0 ? static_cast<uint64_t>(value) : 0;
}

bool declaresHugeImage(const uint8_t* data, size_t size)
{
    const uint64_t width = numberAt(data, size, 114), height = numberAt(data, size, 122);
    const uint64_t depth = numberAt(data, size, 130), alignment = numberAt(data, size, 162);
    const uint64_t rowBytes = (depth * width + alignment + 8) / 8; // at least a row, padding included
    return height != 0 && rowBytes > maxPixelBytes / height;
}

void freeTexts(YIHeadInfo& info)
{
    YMemFree(info.identifier);
    YMemFree(info.creationDate);
    YMemFree(info.parent);
}

void roundTrip(HYImage image, const YIHeadInfo& info)
{
    YPixelFormat format = 0;
    YUInt32 width = 0, height = 0;
    require(YImageGetPixelFormat(image, &format) == 0 && YImageGetWidth(image, &width) == 0 &&
            YImageGetHeight(image, &height) == 0);
    require(width == static_cast<YUInt32>(info.width) && height == static_cast<YUInt32>(info.height));
    if (uint64_t{width} * height > maxRoundTripPixels) return;
    void* buffer = nullptr;
    YSizeType size = 0;
    require(YIHeadSaveImageToMemory(image, &buffer, &size) == 0);
    require(size == 296 + uint64_t{width} * height);
    HYImage again = nullptr;
    require(YIHeadLoadImageFromMemory(buffer, size, &again) == 0);
    YMemFree(buffer);
    YPixelFormat againFormat = 0;
    require(YImageGetPixelFormat(again, &againFormat) == 0 && againFormat == 0x301001);
    if (format == 0x301001) {
        for (YUInt32 y = 0; y < height; ++y) {
            for (YUInt32 x = 0; x < width; ++x) {
                YByte a = 0, b = 0;
                require(YImageGetPixel(image, x, y, &a) == 0 && YImageGetPixel(again, x, y, &b) == 0 && a == b);
            }
        }
    }
    YObjectFree(again);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSizeType bufferSize = 0;
    if (!yfuzz::prepareInput(size, &bufferSize) || declaresHugeImage(data, size)) return 0;
    HYImage const sentinel = reinterpret_cast<HYImage>(0x51);
    HYImage image = sentinel;
    YIHeadInfo info{};
    const uint8_t none = 0; // an empty input still comes as a buffer
    const YResult result = YIHeadLoadImageFromMemoryEx(size == 0 ? &none : data, bufferSize, 0, &info, &image);
    if (result < 0) {
        require(image == sentinel && info.identifier == nullptr);
        require(result == Y_ERROR_END_OF_STREAM || result == Y_ERROR_FORMAT || result == Y_ERROR_NOT_SUPPORTED ||
                result == Y_ERROR_ARGUMENT || result == Y_ERROR_ARGUMENT_OUT_OF_RANGE ||
                result == Y_ERROR_OUT_OF_MEMORY);
        YErrorClear();
        return 0;
    }
    require(result == 0 && image != nullptr && image != sentinel);
    require(info.headerLength == 288 && info.identifier != nullptr && info.parent != nullptr);
    roundTrip(image, info);
    freeTexts(info);
    YObjectFree(image);
    YErrorClear();
    return 0;
}
