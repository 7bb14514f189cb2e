#include "biometrics/extractors/face/detection/DetectionContrastStretch.h"

#include "biometrics/extractors/face/imaging/Rounding.h"
#include "core/YCheck.h"
#include "images/YImageInternal.h"

#include <array>
#include <cstdint>

namespace {

using y::images::rowOf;

using Histogram = std::array<uint64_t, 256>;

// The share of the pixels that counts as the brightest: pi / 300 (about 1 percent);
// the darkest are a third of that.
constexpr double brightShare = 0.010471975333333333;

Histogram histogramOf(const YImage& image)
{
    Histogram histogram{};
    for (YUInt32 y = 0; y < image.height; ++y) {
        const YByte* row = rowOf(image, 0, y);
        for (YUInt32 x = 0; x < image.width; ++x) ++histogram[row[x]];
    }
    return histogram;
}

struct StretchLevels {
    int low;  // 0 to 256
    int high; // -1 to 255
};

StretchLevels levelsOf(const Histogram& histogram, uint64_t pixelCount)
{
    const double bright = static_cast<double>(pixelCount) * brightShare;
    const double dark = bright / 3;
    int low = 0;
    for (uint64_t below = 0; low < 256 && static_cast<double>(below) < dark; ++low) below += histogram[low];
    int taken = 0;
    for (uint64_t above = 0; taken < 256 && static_cast<double>(above) < bright; ++taken)
        above += histogram[255 - taken];
    return {low, 255 - taken};
}

// The grey level each level maps to. The product is clamped in floating point before
// it becomes a level, so that no value outside 0..255 is ever converted.
std::array<YByte, 256> stretchTable(const StretchLevels& levels)
{
    std::array<YByte, 256> table{};
    if (levels.high == levels.low) return table; // no spread to stretch: every pixel 0
    const double scale = 255.0 / (levels.high - levels.low);
    for (int p = 0; p < 256; ++p) table[p] = ClampToByte(RoundHalfAwayFromZero((p - levels.low) * scale));
    return table;
}

} // namespace

YResult StretchContrastForDetection(HYImage pImage)
{
    Y_CHECK_HANDLE(pImage, YGrayscaleImageTypeDescriptor());
    const YImage& image = *y::images::imageOf(pImage);
    const Histogram histogram = histogramOf(image);
    const std::array<YByte, 256> table = stretchTable(levelsOf(histogram, uint64_t{image.width} * image.height));
    for (YUInt32 y = 0; y < image.height; ++y) {
        YByte* row = rowOf(image, 0, y);
        for (YUInt32 x = 0; x < image.width; ++x) row[x] = table[row[x]];
    }
    return Y_OK;
}
