// Loads the input as a JPEG image from memory: it gives an image or one of the load's
// failure codes. An image that loads is saved again and loaded back, which must give an
// image of the same size and pixel format; saved lossless, the same pixels too.
#include "core/YErrors.h"
#include "core/YMemory.h"
#include "fuzz/saved_bytes_fuzz.h"
#include "images/formats/jpeg/YJpeg.h"

#include <cstdint>
#include <cstring>

namespace {

// Frame headers that declare more pixels than this are skipped: the image that libjpeg
// would fill for them is larger than the fuzzer's memory limit, not a fault.
constexpr uint64_t maxDeclaredPixels = uint64_t{1} << 22;
// Images up to this many pixels also go through the save and reload check.
constexpr uint64_t maxRoundTripPixels = 1 << 16;

bool declaresHugeFrame(const uint8_t* data, size_t size)
{
    for (size_t i = 0; i + 8 < size; ++i) {
        const int code = data[i + 1];
        if (data[i] != 0xFF || code < 0xC0 || code > 0xCF || code == 0xC4 || code == 0xC8 || code == 0xCC) continue;
        const uint64_t height = uint64_t{data[i + 5]} << 8 | data[i + 6];
        const uint64_t width = uint64_t{data[i + 7]} << 8 | data[i + 8];
        if (width * height > maxDeclaredPixels) return true;
    }
    return false;
}

void roundTrip(HYImage image, const YJpegInfo& info)
{
    const YImage& fields = *reinterpret_cast<const YImage*>(image);
    yfuzz::require(fields.width == info.width && fields.height == info.height);
    if ((fields.pixelFormat & 0xFF) == 0) return; // no colour space: not writable
    if (uint64_t{fields.width} * fields.height > maxRoundTripPixels) return;
    void* buffer = nullptr;
    YSizeType size = 0;
    yfuzz::require(YJpegSaveImageToMemory(image, 50, &buffer, &size) == 0);
    HYImage again = nullptr;
    yfuzz::require(YJpegLoadImageFromMemory(buffer, size, &again) == 0);
    const YImage& againFields = *reinterpret_cast<const YImage*>(again);
    yfuzz::require(againFields.width == fields.width && againFields.height == fields.height);
    yfuzz::require(againFields.pixelFormat == fields.pixelFormat);
    YObjectFree(again);
    YMemFree(buffer);

    yfuzz::require(YJpegSaveImageToMemoryLossless(image, &buffer, &size) == 0);
    yfuzz::require(YJpegLoadImageFromMemory(buffer, size, &again) == 0);
    const YImage& losslessFields = *reinterpret_cast<const YImage*>(again);
    yfuzz::require(losslessFields.pixelFormat == fields.pixelFormat);
    const size_t rowSize = size_t{fields.width} * ((fields.pixelFormat >> 12) & 0xF);
    for (YUInt32 y = 0; y < fields.height; ++y) {
        const auto* row = static_cast<const YByte*>(fields.planes[0]) + size_t{y} * fields.stride;
        const auto* rowAgain = static_cast<const YByte*>(losslessFields.planes[0]) + size_t{y} * losslessFields.stride;
        yfuzz::require(std::memcmp(row, rowAgain, rowSize) == 0);
    }
    YObjectFree(again);
    YMemFree(buffer);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSizeType bufferSize = 0;
    if (!yfuzz::prepareInput(size, &bufferSize) || declaresHugeFrame(data, size)) return 0;
    HYImage image = nullptr;
    YJpegInfo info{};
    const YResult result = YJpegLoadImageFromMemoryEx(data, bufferSize, &info, &image);
    yfuzz::require((result == 0) == (image != nullptr));
    yfuzz::require(result == 0 || result == -1 || result == -4 || result == -6);
    if (image != nullptr) {
        roundTrip(image, info);
        YObjectFree(image);
    }
    YErrorClear();
    return 0;
}
