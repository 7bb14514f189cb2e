/*
 * Rates a grayscale image by its grey levels, its flat areas and its sharpness, and maps each
 * measure to a byte. Each measure has two functions: one scans the pixels for a raw number, the
 * other turns that number into a quality without reading a pixel. FaceQualityDetails runs the
 * three pairs in turn on one image. The flat-pixel scan relies on ModeHistogram, which keeps the
 * count of the most frequent level current while pixels enter and leave a window.
 */
#include "biometrics/extractors/face/normalization/FaceQuality.h"

#include "biometrics/extractors/face/imaging/Rounding.h"
#include "biometrics/extractors/face/imaging/ScratchArray.h"
#include "biometrics/extractors/face/imaging/WindowHistogramScan.h"
#include "core/YCheck.h"
#include "images/YImageInternal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace {

using y::images::imageOf;
using y::images::rowOf;

// Dereferences the handle unchecked, so callers run Y_CHECK_HANDLE first.
const YImage& grayImageOf(HYImage handle) { return *imageOf(handle); }

// Converted before multiplying, so that the product of two 32-bit sides cannot wrap.
double pixelCount(const YImage& image) { return double(image.width) * double(image.height); }

// The histogram of a sliding window that also knows the count of its most frequent
// level: levelsWithCount[k] is the number of levels held by exactly k pixels, so that
// the maximum only steps down by one when its last level loses a pixel.
class ModeHistogram {
public:
    // Counts from 0 to largestWindow need largestWindow + 1 entries; one more is spare. The
    // entries must start at zero, since reset() clears no more than those up to mode_.
    YResult allocate(int64_t largestWindow) { return levelsWithCount_.allocate(uint64_t(largestWindow) + 2, true); }
    void reset()
    {
        // No level has a count above mode_, so the later entries are already zero. Entry 0 is left
        // alone: it drops below zero as new levels appear and is not a true number of levels.
        for (int64_t k = 1; k <= mode_; ++k) levelsWithCount_[size_t(k)] = 0;
        counts_.fill(0);
        mode_ = 0;
    }
    void add(YByte v)
    {
        // The level moves from its old count to the next. With 5, 5, 9 in the window, adding a 9
        // takes entry 1 from 1 to 0 and entry 2 from 1 to 2; the mode stays 2.
        --levelsWithCount_[size_t(counts_[v])];
        ++levelsWithCount_[size_t(++counts_[v])];
        mode_ = std::max(mode_, counts_[v]);
    }
    void remove(YByte v)
    {
        // Tested before the counts change. A sole leading level lands on mode_ - 1, so one step
        // down is exact: removing a 5 from 5, 5, 9 lowers the mode from 2 to 1. The level must be
        // in the window, or its count would turn negative and index outside the array.
        if (counts_[v] == mode_ && levelsWithCount_[size_t(mode_)] == 1) --mode_;
        --levelsWithCount_[size_t(counts_[v])];
        ++levelsWithCount_[size_t(--counts_[v])];
    }
    int64_t mode() const { return mode_; }

private:
    std::array<int64_t, 256> counts_{};
    ScratchArray<int64_t> levelsWithCount_;
    int64_t mode_ = 0;
};

} // namespace

YResult CountGrayLevels(HYImage pImage, YInt32* pCount)
{
    Y_CHECK_HANDLE(pImage, YGrayscaleImageTypeDescriptor());
    Y_CHECK_NOT_NULL(pCount);
    const YImage& image = grayImageOf(pImage);
    // One flag per byte value, so a repeated level counts once and an image without pixels gives
    // 0.
    std::array<bool, 256> present{};
    for (YUInt32 y = 0; y < image.height; ++y) {
        const YByte* row = rowOf(image, 0, y);
        for (YUInt32 x = 0; x < image.width; ++x) present[row[x]] = true;
    }
    *pCount = YInt32(std::count(present.begin(), present.end(), true));
    return 0;
}

// For 96 levels log2 is 6.585, and 0.585 x 127.5 = 74.6 gives 75. Counts below 1 are raised to 1
// because the logarithm of 0 is not finite.
YResult GrayLevelQuality(HYImage pImage, YInt32 count, YByte* pQuality)
{
    Y_CHECK_HANDLE(pImage, YGrayscaleImageTypeDescriptor());
    Y_CHECK_NOT_NULL(pQuality);
    // No level at all (an empty image) is as poor as one.
    const double levels = std::max(count, 1);
    *pQuality = ClampToByte(RoundHalfAwayFromZero((std::log(levels) / std::log(2.0) - 6) * 255 * 0.5));
    return 0;
}

YResult CountFlatPixels(HYImage pImage, YInt32 radius, YInt32 percent, YInt32* pCount)
{
    Y_CHECK_HANDLE(pImage, YGrayscaleImageTypeDescriptor());
    if (pCount == nullptr) return y::raiseNull(L"pConsts");
    if (radius < 0) return y::raiseLessThanZero(L"radius");
    const YImage& image = grayImageOf(pImage);
    const int64_t width = image.width, height = image.height;
    // A window reaching past both sides already covers the whole line.
    const int64_t r = std::min<int64_t>(radius, std::max(width, height));
    // Radius 4 gives a side of 9, so the histogram is sized for 10 x 9 = 90 pixels, or for the
    // whole image if that is smaller.
    const int64_t side = 2 * r + 1;
    ModeHistogram histogram;
    // While it slides, the window briefly holds one column more than its side.
    Y_RETURN_IF_FAILED(histogram.allocate(std::min((side + 1) * side, width * height)));
    int64_t flat = 0;
    const auto rowAt = [&](int64_t y) { return rowOf(image, 0, YUInt32(y)); };
    ScanWindowHistograms(histogram, width, height, r, rowAt,
                         [&](const ModeHistogram& window, int64_t, int64_t, int64_t n) {
                             // Adds 1 for a flat window. With percent 50, a full 9 x 9 window
                             // needs 41 equal pixels (4100 >= 4050 + 50), and a 5 x 5 one clipped
                             // at a corner needs 13.
                             flat += 100 * window.mode() >= int64_t{percent} * n + 50;
                         });
    *pCount = YInt32(flat);
    return 0;
}

YResult FlatnessQuality(HYImage pImage, YInt32 flatCount, YByte* pQuality)
{
    Y_CHECK_HANDLE(pImage, YGrayscaleImageTypeDescriptor());
    Y_CHECK_NOT_NULL(pQuality);
    const YImage& image = grayImageOf(pImage);
    const double pixels = pixelCount(image);
    // An image without pixels counts as wholly flat, which avoids the division by zero and gives
    // quality 0. At 10 percent flat the quality is 6 x 16 = 96.
    const double flatPercent = pixels > 0 ? 100.0 * flatCount / pixels : 100.0;
    *pQuality = ClampToByte(RoundHalfAwayFromZero((16 - flatPercent) * 16));
    return 0;
}

YResult ComputeSharpness(HYImage pImage, YDouble* pSharpness)
{
    Y_CHECK_HANDLE(pImage, YGrayscaleImageTypeDescriptor());
    Y_CHECK_NOT_NULL(pSharpness);
    const YImage& image = grayImageOf(pImage);
    *pSharpness = 0;
    // Smaller images have no interior pixel, so the 0 just stored is the result.
    if (image.height < 3 || image.width < 3) return 0;
    double total = 0;
    for (YUInt32 y = 1; y + 1 < image.height; ++y) {
        const YByte* above = rowOf(image, 0, y - 1);
        const YByte* row = rowOf(image, 0, y);
        const YByte* below = rowOf(image, 0, y + 1);
        for (YUInt32 x = 1; x + 1 < image.width; ++x) {
            int block = 0;
            // The sum includes the centre pixel: a lone 90 among zeros has a mean of 10 and adds
            // about 80 to the total.
            for (YUInt32 dx = x - 1; dx <= x + 1; ++dx) block += above[dx] + row[dx] + below[dx];
            total += std::fabs(row[x] - 0.1111111111111111 * block);
        }
    }
    *pSharpness = total / pixelCount(image);
    return 0;
}

YResult SharpnessQuality(HYImage pImage, YDouble sharpness, YByte* pQuality)
{
    Y_CHECK_HANDLE(pImage, YGrayscaleImageTypeDescriptor());
    Y_CHECK_NOT_NULL(pQuality);
    // The pieces meet after rounding: at 1 both formulas give 128, and at 4 the upper one gives
    // 254.98, so 255. A NaN fails each comparison and ends at 0.
    if (sharpness > 4) *pQuality = 255;
    else if (sharpness > 1) *pQuality = ClampToByte(RoundHalfAwayFromZero(42.33 * sharpness + 85.66));
    else if (sharpness > 0.5) *pQuality = ClampToByte(RoundHalfAwayFromZero(256 * sharpness - 128));
    else *pQuality = 0;
    return 0;
}

YResult FaceQualityDetails(HYImage pImage, FaceQuality* pFaceQualityDetails)
{
    Y_CHECK_HANDLE(pImage, YGrayscaleImageTypeDescriptor());
    Y_CHECK_NOT_NULL(pFaceQualityDetails);
    // Filled locally and copied out at the end, so a failing step leaves the caller's structure
    // untouched.
    FaceQuality quality{};
    YInt32 levels = 0;
    Y_RETURN_IF_FAILED(CountGrayLevels(pImage, &levels));
    Y_RETURN_IF_FAILED(GrayLevelQuality(pImage, levels, &quality.GrayLevels));
    YInt32 flat = 0;
    Y_RETURN_IF_FAILED(CountFlatPixels(pImage, 4, 50, &flat));
    Y_RETURN_IF_FAILED(FlatnessQuality(pImage, flat, &quality.Flatness));
    YDouble sharpness = 0;
    Y_RETURN_IF_FAILED(ComputeSharpness(pImage, &sharpness));
    Y_RETURN_IF_FAILED(SharpnessQuality(pImage, sharpness, &quality.Sharpness));
    // The minimum keeps one poor measure from being hidden by two good ones.
    quality.Overall = std::min({quality.GrayLevels, quality.Flatness, quality.Sharpness});
    *pFaceQualityDetails = quality;
    return 0;
}
