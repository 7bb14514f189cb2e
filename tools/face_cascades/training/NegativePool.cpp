/*
 * Builds the pool of windows that negatives come from and hands them out by position. The
 * constructor makes the variants of each picture and passes them to addPyramid, which stores one
 * integral image per scale and extends a running total of windows. draw turns one random number
 * into a level and a position through those totals, and windowAt recovers the pixels there from
 * the integral. levels_ and cumulative_ must therefore grow together, entry for entry.
 */
#include "tools/face_cascades/training/NegativePool.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace facecascades {

namespace {

constexpr double pyramidFactor = 1.25;
// The 1.0 must stay exact: it is compared with == both to skip the rescaling and to pick the one
// variant taken when variants are off.
constexpr double contrastVariants[] = {1.0, 1.0 / 3, 2.0};

// Scales each pixel's distance from the picture's mean. With a mean of 100, a pixel of 40 becomes
// 80 at a third of the contrast; at twice the contrast it would be -20 and is clamped to 0.
GrayImage withContrast(const GrayImage& image, double contrast)
{
    if (contrast == 1.0) return image;
    uint64_t sum = 0;
    for (uint8_t p : image.pixels) sum += p;
    const double mean = static_cast<double>(sum) / static_cast<double>(std::max<size_t>(image.pixels.size(), 1));
    GrayImage out = image;
    for (uint8_t& p : out.pixels)
        p = static_cast<uint8_t>(std::clamp(std::lround(mean + contrast * (p - mean)), 0L, 255L));
    return out;
}

// The picture scaled down by factor, each pixel the bilinear sample at its centre.
GrayImage scaledDown(const GrayImage& image, double factor)
{
    GrayImage out;
    // Sizes round down, so 30 pixels become 24 at factor 1.25, but 29 become 23, too small for a
    // window.
    out.width = static_cast<int>(image.width / factor);
    out.height = static_cast<int>(image.height / factor);
    out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    for (int y = 0; y < out.height; ++y) {
        // The half-pixel terms map centre to centre: at factor 1.25, row 0 samples at 0.125, not
        // 0. The clamp and the min on y1 keep both source rows inside the picture.
        const double sy = std::clamp((y + 0.5) * factor - 0.5, 0.0, image.height - 1.0);
        const int y0 = static_cast<int>(sy), y1 = std::min(y0 + 1, image.height - 1);
        const double ay = sy - y0;
        for (int x = 0; x < out.width; ++x) {
            const double sx = std::clamp((x + 0.5) * factor - 0.5, 0.0, image.width - 1.0);
            const int x0 = static_cast<int>(sx), x1 = std::min(x0 + 1, image.width - 1);
            const double ax = sx - x0;
            const double v = (image.at(x0, y0) * (1 - ax) + image.at(x1, y0) * ax) * (1 - ay) +
                             (image.at(x0, y1) * (1 - ax) + image.at(x1, y1) * ax) * ay;
            out.pixels[static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)] =
                static_cast<uint8_t>(std::lround(v));
        }
    }
    return out;
}

GrayImage mirrored(const GrayImage& image)
{
    GrayImage out = image;
    for (int y = 0; y < image.height; ++y) {
        const auto row = out.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width;
        std::reverse(row, row + image.width);
    }
    return out;
}

// Entry (x, y) is the sum of the pixels above row y and left of column x. The extra row and column
// of zeros let windows at the top and left edges be summed without special cases.
std::vector<int32_t> integralOf(const GrayImage& image)
{
    const size_t stride = static_cast<size_t>(image.width) + 1;
    std::vector<int32_t> integral(stride * (static_cast<size_t>(image.height) + 1), 0);
    for (int y = 0; y < image.height; ++y) {
        int32_t row = 0;
        for (int x = 0; x < image.width; ++x) {
            row += image.at(x, y);
            integral[(static_cast<size_t>(y) + 1) * stride + static_cast<size_t>(x) + 1] =
                integral[static_cast<size_t>(y) * stride + static_cast<size_t>(x) + 1] + row;
        }
    }
    return integral;
}

} // namespace

// The order of pictures and variants fixes the level order, and with it which window a given
// random number picks; changing it changes the negatives drawn from the same seed.
NegativePool::NegativePool(const std::vector<GrayImage>& pictures, Variants variants, const std::vector<GrayImage>& asTheyAre)
{
    const bool all = variants == Variants::all;
    for (const GrayImage& picture : pictures) {
        for (bool mirror : {false, true}) {
            if (mirror && !all) continue;
            const GrayImage oriented = mirror ? mirrored(picture) : picture;
            for (double contrast : contrastVariants) {
                if (contrast != 1.0 && !all) continue;
                addPyramid(withContrast(oriented, contrast));
            }
        }
    }
    for (const GrayImage& picture : asTheyAre) {
        addPyramid(picture);
        if (all) addPyramid(mirrored(picture));
    }
    // Also guarantees draw a non-zero window count to take its remainder by.
    if (levels_.empty()) throw std::invalid_argument("no face-free picture holds a 24 x 24 window");
}

void NegativePool::addPyramid(GrayImage level)
{
    while (level.width >= windowSize && level.height >= windowSize) {
        PoolLevel pooled{level.width, level.height, integralOf(level)};
        // windowCount() still returns the total before this level here. A 30 x 30 picture gives 7
        // x 7 = 49 windows, then its 24 x 24 level one more, so the totals are 49 and 50.
        cumulative_.push_back(windowCount() + pooled.windowCount());
        levels_.push_back(std::move(pooled));
        level = scaledDown(level, pyramidFactor);
    }
}

PoolWindow NegativePool::draw(TrainingRandom& random) const
{
    const uint64_t pick = random.next() % windowCount();
    // Finds the first level whose running total exceeds pick. With totals 49 and 50, pick 48 falls
    // in level 0 and pick 49 is the first window of level 1.
    const size_t level = static_cast<size_t>(std::upper_bound(cumulative_.begin(), cumulative_.end(), pick) - cumulative_.begin());
    const uint64_t within = pick - (level == 0 ? 0 : cumulative_[level - 1]);
    const auto columns = static_cast<uint64_t>(levels_[level].width - windowSize + 1);
    // Windows are numbered row by row: in a level with 7 columns, number 48 is x = 6, y = 6.
    return {level, static_cast<int>(within % columns), static_cast<int>(within / columns)};
}

// Each pixel is the sum over a 1 x 1 box, from four integral entries, so it comes back exactly.
// The position is not checked and must lie within its level, as those from draw do.
Window NegativePool::windowAt(const PoolWindow& at) const
{
    const PoolLevel& level = levels_[at.level];
    const auto stride = static_cast<size_t>(level.stride());
    Window w{};
    for (int y = 0; y < windowSize; ++y) {
        const int32_t* above = level.integral.data() + static_cast<size_t>(at.y + y) * stride + static_cast<size_t>(at.x);
        const int32_t* below = above + stride;
        for (int x = 0; x < windowSize; ++x)
            w[static_cast<size_t>(y * windowSize + x)] = static_cast<uint8_t>(below[x + 1] - below[x] - above[x + 1] + above[x]);
    }
    return w;
}

} // namespace facecascades
