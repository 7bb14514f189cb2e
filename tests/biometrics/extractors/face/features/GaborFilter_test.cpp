/*
 * Tests a single Gabor filter: the frequency and window size of each scale, the kernel values
 * against their formula, and the refused inputs. Filters are made through filterOf, which hands
 * them to an owning pointer; the refusal test works on a raw pointer instead, because it has to
 * see that failed calls leave it null.
 */
#include "biometrics/extractors/face/features/GaborFilter.h"

#include "biometrics/extractors/face/imaging/allocation_failures.h"
#include "support/error_assertions.h"

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

namespace {

// Lets unique_ptr release a filter through GaborFilterFree rather than delete.
struct FilterFree {
    void operator()(GaborFilter* filter) const { GaborFilterFree(filter); }
};
using Filter = std::unique_ptr<GaborFilter, FilterFree>;

Filter filterOf(double k, double theta)
{
    GaborFilter* filter = nullptr;
    EXPECT_EQ(GaborFilterCreate(k, theta, &filter), 0);
    return Filter(filter);
}

TEST(GaborFilter, FrequencyAndWindowOfEachScale)
{
    // The frequency halves every four scales, from pi / 2 at scale 0 to pi / 4 at scale 4. The
    // other entries are rounded to four decimals, hence the 5e-5 tolerance below.
    const double k[] = {std::numbers::pi / 2, 1.3209, 1.1107, 0.9340, std::numbers::pi / 4, 0.6604, 0.5554, 0.4670};
    // All widths are odd, so each window has a centre cell.
    const YInt32 g[] = {17, 21, 25, 29, 33, 41, 47, 55};
    for (YInt32 s = 0; s < 8; ++s) {
        SCOPED_TRACE(s);
        EXPECT_NEAR(GaborScaleFrequency(s), k[s], 5e-5);
        const Filter filter = filterOf(GaborScaleFrequency(s), 0);
        EXPECT_EQ(filter->Width, g[s]);
        EXPECT_EQ(filter->Height, g[s]);
        EXPECT_EQ(filter->K, GaborScaleFrequency(s));
    }
}

// The kernels are c exp(-k^2 (x^2 + y^2) / (8 pi^2)) times the cosine and the sine of
// k (x cos theta + y sin theta), c = k^2 / (4 pi^2).
TEST(GaborFilter, KernelsAreTheModulatedGaussian)
{
    // Pairs of scale and orientation, the latter in steps of pi / 16. They include the smallest
    // and the largest window, and orientation 8, a right angle, where the wave runs along y.
    for (const auto& [scale, orientation] : {std::pair{0, 0}, std::pair{3, 5}, std::pair{7, 12}, std::pair{5, 8}}) {
        const double k = GaborScaleFrequency(scale);
        const double theta = orientation * std::numbers::pi / 16;
        const Filter filter = filterOf(k, theta);
        EXPECT_EQ(filter->Theta, theta);
        const int h = filter->Width / 2;
        const double c = k * k / (4 * std::numbers::pi * std::numbers::pi);
        for (int y = -h; y <= h; ++y) {
            for (int x = -h; x <= h; ++x) {
                const double envelope = c * std::exp(-k * k * (x * x + y * y) / (8 * std::numbers::pi * std::numbers::pi));
                const double phase = k * (x * std::cos(theta) + y * std::sin(theta));
                // Offsets from the centre become a row-major index: with width 17, h is 8, (-8,
                // -8) is cell 0 and (0, 0) is 8 * 17 + 8 = 144, the middle of 289.
                const size_t i = size_t(y + h) * size_t(filter->Width) + size_t(x + h);
                ASSERT_NEAR(filter->Real[i], envelope * std::cos(phase), 1e-15) << x << "," << y;
                ASSERT_NEAR(filter->Imaginary[i], envelope * std::sin(phase), 1e-15) << x << "," << y;
            }
        }
    }
}

TEST(GaborFilter, RefusesFrequenciesWithoutAWindowAndMissingOutputs)
{
    GaborFilter* filter = nullptr;
    EXPECT_EQ(GaborFilterCreate(1.0, 0, nullptr), -1);
    // NaN compares false with everything, so a plain "k <= 0" test would let it through. 0.01 is
    // positive and finite but still refused.
    for (const double k : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           0.01}) {
        EXPECT_Y_ERROR(GaborFilterCreate(k, 0, &filter), -12, L"k is out of range", L"k");
        EXPECT_EQ(filter, nullptr);
    }
    ytest::failEachAllocation([&] { return GaborFilterCreate(1.0, 0, &filter); },
                              [&](YResult result) {
                                  // A lone filter reports -4 for a failed allocation, whereas
                                  // GaborFilterBankCreate turns the same failure into -1.
                                  EXPECT_EQ(result, -4);
                                  EXPECT_EQ(filter, nullptr);
                              });
    GaborFilterFree(filter);
    // Freeing null must be harmless.
    GaborFilterFree(nullptr);
}

} // namespace
