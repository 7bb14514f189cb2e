/*
 * Prepares an eye image for a search on fewer pixels: odd rows are interpolated in place, and the
 * image and its search ranges are divided by a factor taken from the height. Both must use the
 * same factor to stay in one scale.
 */
#include "biometrics/extractors/finger_iris/IrisEyeImage.h"

#include <algorithm>
#include <cstdint>

namespace y::iris {

namespace {

// Rows of the input image that one row of the reduced image stands for.
constexpr int reducedRows = 240;

} // namespace

void DeinterlaceRows(ByteImage& image)
{
    // Only odd rows are written and only even rows read, so no mean uses an interpolated row.
    for (int y = 1; y < image.height - 1; y += 2)
        for (int x = 0; x < image.width; ++x)
            image.at(x, y) = uint8_t((image.at(x, y - 1) + image.at(x, y + 1) + 1) / 2);
}

// Height 359 gives 479 / 240 = 1, height 360 gives 2.
int ReductionFactor(int height) { return std::max(1, (height + reducedRows / 2) / reducedRows); }

ByteImage ReduceImage(const ByteImage& image, int n)
{
    ByteImage reduced(image.width / n, image.height / n);
    const uint32_t area = uint32_t(n) * uint32_t(n);
    for (int y = 0; y < reduced.height; ++y)
        for (int x = 0; x < reduced.width; ++x) {
            uint32_t sum = 0;
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i)
                    sum += image.at(x * n + i, y * n + j);
            // For n = 2 and sum 10, (4 + 20) / 8 = 3, the mean 2.5 rounded up.
            reduced.at(x, y) = uint8_t((area + 2 * sum) / (2 * area));
        }
    return reduced;
}

void ReduceSearchRanges(IrisSegmentSettings& settings, int f)
{
    const auto down = [f](YInt32 value) { return value / f; };
    const auto up = [f](YInt32 value) { return (value + f - 1) / f; };
    settings.innerBoundaryFrom = down(settings.innerBoundaryFrom);
    settings.innerBoundaryTo = up(settings.innerBoundaryTo);
    settings.outerBoundaryFrom = down(settings.outerBoundaryFrom);
    settings.outerBoundaryTo = up(settings.outerBoundaryTo);
}

} // namespace y::iris
