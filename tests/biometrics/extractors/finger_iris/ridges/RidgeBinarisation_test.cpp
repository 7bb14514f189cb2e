// The binary ridge image on generated prints, as the normal extraction path makes it with
// its default parameters: ridge smoothing, binarisation by the G image, then the
// orientation filtering, the planned iterated filtering and the second binarisation.
// The generator's master is the truth: the binary image should match it over the
// print's foreground, and the filtering should help most where the impression is poor.
#include "biometrics/extractors/finger_iris/ridges/Binarize.h"
#include "biometrics/extractors/finger_iris/ridges/BoxMean.h"
#include "biometrics/extractors/finger_iris/ridges/FilterByOrientations.h"
#include "biometrics/extractors/finger_iris/ridges/FilterIteratively.h"
#include "biometrics/extractors/finger_iris/ridges/FilteringPlan.h"
#include "biometrics/extractors/finger_iris/ridges/GImage.h"
#include "biometrics/extractors/finger_iris/ridges/SmoothAlongRidges.h"
#include "orientation_chain.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace y::ridges;
using ytest::TestRows;

// The normal path's defaults.
constexpr int gImageWindow = 16;
constexpr int gImageSmoothingWindow = 16;
constexpr int binarizationWindow1 = 3;
constexpr int binarizationWindow2 = 5;
constexpr int binarizationWindow3 = 7;
constexpr int binarizationThreshold1 = 130;
constexpr int binarizationThreshold2 = 115;
constexpr int orientFilteringWindow = 12;
constexpr int orientFilteringIterations = 2;
constexpr FilteringPlanSettings filteringPlan{/*orientsWindow*/ 12, /*maxCoherence*/ 255, /*minCoherence*/ 245,
                                              /*necessaryIterations*/ 0, /*additionalIterations*/ 4,
                                              /*spDistance*/ ytest::badAreaSPDistance, /*oldOrients*/ false};

struct BinaryImages {
    TestRows binarized; // after the first binarisation
    TestRows filtered;  // after the filtering and the second binarisation
};

YResult BinarizeByG(int w, int h, TestRows& image, const TestRows& g)
{
    return BinarizeByGImage(w, h, image.rows(), g.rows(), binarizationThreshold1, binarizationThreshold2,
                            binarizationWindow1, binarizationWindow2, binarizationWindow3);
}

BinaryImages MakeBinaryImages(const ytest::Impression& impression)
{
    const int w = impression.width, h = impression.height;
    ytest::OrientationChain chain = ytest::RunOrientationChain(impression);
    TestRows& image = chain.image;
    TestRows& orientations = chain.orientations;
    EXPECT_EQ(SmoothAlongRidges(w, h, image.rows(), orientations.rows()), 0);

    TestRows g(w, h);
    EXPECT_EQ(BinarizeByTwoMeans(w, h, image.rows(), g.rows(), binarizationWindow1, binarizationWindow3), 0);
    EXPECT_EQ(ComputeGImage(w, h, g.rows(), orientations.rows(), gImageWindow), 0);
    EXPECT_EQ(BoxMean(w, h, g.rows(), gImageSmoothingWindow), 0);
    EXPECT_EQ(BinarizeByG(w, h, image, g), 0);
    BinaryImages out{image, TestRows(w, h)};

    EXPECT_EQ(FilterByOrientations(w, h, image.rows(), orientFilteringWindow, orientFilteringIterations, false), 0);
    EXPECT_EQ(PlanFilteringIterations(w, h, image.rows(), orientations.rows(), g.rows(), *chain.record.record,
                                      filteringPlan),
              0);
    EXPECT_EQ(FilterIteratively(w, h, image.rows(), orientations.rows(), g.rows()), 0);
    EXPECT_EQ(BinarizeByG(w, h, image, g), 0);
    return {out.binarized, image};
}

// The share of the foreground (16 px or more inside the generator's ellipse, past the
// fade at its edge) where a binary image equals the master.
double Agreement(const ytest::SyntheticPrint& print, const TestRows& binary)
{
    int64_t foreground = 0, equal = 0;
    for (int y = 0; y < binary.h(); ++y)
        for (int x = 0; x < binary.w(); ++x) {
            if (ytest::DepthInside(print, x, y) < 16) continue;
            ++foreground;
            equal += binary.at(x, y) == print.at(x, y);
        }
    return double(equal) / double(foreground);
}

const char* nameOf(ytest::PrintPattern pattern)
{
    return pattern == ytest::PrintPattern::Arch ? "arch" : pattern == ytest::PrintPattern::Loop ? "loop" : "whorl";
}

// One print of each pattern, at the generator's usual noise and at sigma 20. Every binary
// image matches the master on 85 % of the foreground or more. The filtering smooths
// along the ridges, so the noise costs the filtered image no more than it costs the
// first binarisation. (On these prints the first binarisation already matches the
// master on about 98 %; the line kernels then round off the tightest curves and the
// ridge ends, so the filtered image matches somewhat less, whatever the noise.)
//
// About 5 s per print without optimisation and under the sanitizers: it runs in the
// optimised build only, where it takes a fraction of that.
class GeneratedPrintBinaries : public ::testing::TestWithParam<ytest::PrintPattern> {};

TEST_P(GeneratedPrintBinaries, MatchTheMaster)
{
#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
    GTEST_SKIP() << "runs in the optimised build";
#endif
    const ytest::SyntheticPrint& print = ytest::SharedSyntheticPrint(GetParam(), 2);
    double binarized[2] = {}, filtered[2] = {};
    const double sigmas[2] = {6, 20};
    for (int i = 0; i < 2; ++i) {
        ytest::ImpressionSettings settings;
        settings.seed = 7;
        settings.noiseSigma = sigmas[i];
        const BinaryImages images = MakeBinaryImages(ytest::MakeImpression(print, settings));
        binarized[i] = Agreement(print, images.binarized);
        filtered[i] = Agreement(print, images.filtered);
        std::printf("%s, noise sigma %.0f: agreement with the master %.3f after the first binarisation, %.3f after "
                    "the filtering\n",
                    nameOf(GetParam()), sigmas[i], binarized[i], filtered[i]);
        EXPECT_GE(binarized[i], 0.85) << sigmas[i];
        EXPECT_GE(filtered[i], 0.85) << sigmas[i];
    }
    EXPECT_LE(filtered[0] - filtered[1], binarized[0] - binarized[1] + 0.002);
}

// Impressions with the flaws of a poor capture (broken ridges, smudges, uneven pressure,
// scratches). Both images still match the master on 85 %; the filtering, which goes over
// the ridges again and again along their orientation, wins back part of what the flaws
// cost: it falls behind the first binarisation by clearly less than on a clean
// impression at the same noise. (It does not overtake it: the ridge smoothing before the
// first binarisation is already an 11-pixel line kernel, which bridges most breaks and
// scratches, and what the filtering gains on the longer breaks it gives back at tight
// curves and ridge ends. The figures are printed.)
TEST_P(GeneratedPrintBinaries, FilteringMendsPoorImpressions)
{
#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
    GTEST_SKIP() << "runs in the optimised build";
#endif
    const ytest::SyntheticPrint& print = ytest::SharedSyntheticPrint(GetParam(), 2);
    const auto filteringGain = [&](const ytest::ImpressionFlaws& flaws, double sigma, const char* kind) {
        ytest::ImpressionSettings settings;
        settings.seed = 7;
        settings.noiseSigma = sigma;
        settings.flaws = flaws;
        const BinaryImages images = MakeBinaryImages(ytest::MakeImpression(print, settings));
        const double binarized = Agreement(print, images.binarized);
        const double filtered = Agreement(print, images.filtered);
        std::printf("%s, %s impression, noise sigma %.0f: agreement with the master %.3f after the first "
                    "binarisation, %.3f after the filtering\n",
                    nameOf(GetParam()), kind, sigma, binarized, filtered);
        EXPECT_GE(binarized, 0.85) << kind << sigma;
        EXPECT_GE(filtered, 0.85) << kind << sigma;
        return filtered - binarized;
    };
    const double clean = filteringGain({}, 20, "clean");
    const double poor = filteringGain(ytest::ImpressionFlaws::Heavy(), 20, "poor");
    filteringGain(ytest::ImpressionFlaws::Heavy(), 40, "poor");
    EXPECT_GT(poor, clean + 0.01);
}

INSTANTIATE_TEST_SUITE_P(RidgeBinarisation, GeneratedPrintBinaries,
                         ::testing::Values(ytest::PrintPattern::Arch, ytest::PrintPattern::Loop,
                                           ytest::PrintPattern::Whorl));

} // namespace
