// The synthetic prints that every finger test measures against: stable bytes, the
// requested ridge period and a realistic number of well-placed minutiae.
#include "support/synthetic_print_truth.h"
#include "support/synthetic_prints.h"
#include "orientation_chain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace ytest;

const PrintPattern patterns[] = {PrintPattern::Arch, PrintPattern::Loop, PrintPattern::Whorl};

const char* nameOf(PrintPattern pattern)
{
    return pattern == PrintPattern::Arch ? "arch" : pattern == PrintPattern::Loop ? "loop" : "whorl";
}

uint64_t fnv(const std::vector<uint8_t>& bytes)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (uint8_t b : bytes) {
        hash ^= b;
        hash *= 0x100000001B3ull;
    }
    return hash;
}

// Ridges met per pixel walked across them, along the model's normal, from points well
// inside the print and away from its singular points.
double measuredPeriod(const SyntheticPrint& print)
{
    constexpr int halfLength = 30;
    int64_t walked = 0;
    int64_t ridgesMet = 0;
    for (int y = 0; y < print.height; y += 10)
        for (int x = 0; x < print.width; x += 10) {
            if (print.foreground.normalisedRadiusSquared(x, y) > 0.5) continue;
            bool nearPole = false;
            for (const auto* poles : {&print.cores, &print.deltas})
                for (const SingularTruth& p : *poles) nearPole = nearPole || std::hypot(p.x - x, p.y - y) < 50;
            if (nearPole) continue;
            const double theta = print.orientationAt(x, y);
            const double nx = -std::sin(theta), ny = std::cos(theta);
            int previous = -1;
            for (int t = -halfLength; t <= halfLength; ++t) {
                const int px = int(std::lround(x + t * nx)), py = int(std::lround(y + t * ny));
                const int value = print.at(px, py);
                if (previous == 255 && value == 0) ++ridgesMet;
                previous = value;
            }
            walked += 2 * halfLength;
        }
    return double(walked) / double(ridgesMet);
}

TEST(SyntheticPrints, PinnedBytesForOneSeed)
{
    const SyntheticPrint& print = SharedSyntheticPrint(PrintPattern::Loop, 1);
    EXPECT_EQ(Checksum(print), 0xDF560FA579DB8DAAull);
    ImpressionSettings settings;
    settings.rotationDegrees = 15;
    settings.shiftX = 12;
    settings.shiftY = -8;
    settings.resolution = 400;
    const Impression impression = MakeImpression(print, settings);
    EXPECT_EQ(impression.width, 400);
    EXPECT_EQ(fnv(impression.pixels), 0x1359C5A19CD8AE5Full);
}

// The flaws of a poor impression: the same bytes for a seed; each flaw changes the print,
// and all but the scratches (which cross the platen) stay off the background beyond the
// fade and the blur.
TEST(SyntheticPrints, PoorImpressionFlaws)
{
    const SyntheticPrint& print = SharedSyntheticPrint(PrintPattern::Loop, 1);
    ImpressionSettings settings;
    settings.seed = 3;
    settings.flaws = ImpressionFlaws::Heavy();
    const Impression poor = MakeImpression(print, settings);
    EXPECT_EQ(fnv(poor.pixels), 0xB603B571AF396007ull);

    settings.flaws = {};
    const Impression clean = MakeImpression(print, settings);
    const ImpressionFlaws single[] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    for (size_t f = 0; f < 4; ++f) {
        settings.flaws = single[f];
        const Impression flawed = MakeImpression(print, settings);
        int changed = 0, changedOutside = 0;
        for (int y = 0; y < clean.height; ++y)
            for (int x = 0; x < clean.width; ++x) {
                const size_t i = size_t(y) * size_t(clean.width) + size_t(x);
                if (flawed.pixels[i] == clean.pixels[i]) continue;
                ++changed;
                changedOutside += DepthInside(print, x, y) < -6;
            }
        EXPECT_GT(changed, 500) << "flaw " << f;
        EXPECT_TRUE(f == 3 || changedOutside == 0) << "flaw " << f << ": " << changedOutside;
    }
}

TEST(SyntheticPrints, RidgePeriodIsTheRequestedOne)
{
    for (PrintPattern pattern : patterns)
        EXPECT_NEAR(measuredPeriod(SharedSyntheticPrint(pattern)), 9.0, 0.9) << nameOf(pattern);
    PrintSettings wide;
    wide.ridgePeriod = 12;
    wide.width = 300;
    wide.height = 300;
    EXPECT_NEAR(measuredPeriod(MakeSyntheticPrint(wide)), 12.0, 1.2);
}

TEST(SyntheticPrints, MinutiaeAreManyEnoughAndWellPlaced)
{
    for (PrintPattern pattern : patterns) {
        const SyntheticPrint& print = SharedSyntheticPrint(pattern);
        EXPECT_GE(print.minutiae.size(), 25u) << nameOf(pattern);
        EXPECT_LE(print.minutiae.size(), 90u) << nameOf(pattern);
        const std::vector<uint8_t> skeleton = ThinRidges(print.master, print.width, print.height);
        for (const MinutiaTruth& m : print.minutiae) {
            EXPECT_TRUE(m.type == ridgeEnding || m.type == ridgeBifurcation);
            EXPECT_TRUE(m.direction >= 0 && m.direction < 256);
            EXPECT_EQ(skeleton[size_t(m.y) * size_t(print.width) + size_t(m.x)], 1) << nameOf(pattern);
            EXPECT_EQ(print.at(m.x, m.y), 0);
            EXPECT_LT(print.foreground.normalisedRadiusSquared(m.x, m.y), 1.0);
            for (const MinutiaTruth& other : print.minutiae) {
                if (&other != &m) {
                    EXPECT_GE(std::hypot(m.x - other.x, m.y - other.y), 10.0);
                }
            }
        }
    }
    EXPECT_EQ(SharedSyntheticPrint(PrintPattern::Arch).cores.size(), 0u);
    EXPECT_EQ(SharedSyntheticPrint(PrintPattern::Loop).cores.size(), 1u);
    EXPECT_EQ(SharedSyntheticPrint(PrintPattern::Whorl).deltas.size(), 2u);
}

// An ending's direction points into its ridge: a few pixels that way lie on ridge.
TEST(SyntheticPrints, EndingsPointIntoTheirRidges)
{
    const SyntheticPrint& print = SharedSyntheticPrint(PrintPattern::Loop);
    int endings = 0, intoRidge = 0;
    for (const MinutiaTruth& m : print.minutiae) {
        if (m.type != ridgeEnding) continue;
        ++endings;
        const double angle = m.direction * std::acos(-1.0) / 128;
        const int x = int(std::lround(m.x + 4 * std::cos(angle))), y = int(std::lround(m.y + 4 * std::sin(angle)));
        intoRidge += print.at(x, y) == 0;
    }
    ASSERT_GT(endings, 0);
    EXPECT_GE(intoRidge * 10, endings * 9);
}

// The truth follows the print through rotation, shift and resolution: the mapped minutiae
// lie on dark ridge pixels of the impression.
TEST(SyntheticPrints, ImpressionsCarryTheTruthAlong)
{
    const SyntheticPrint& print = SharedSyntheticPrint(PrintPattern::Whorl);
    ImpressionSettings same;
    same.noiseSigma = 0;
    same.blurSigma = 0;
    const Impression copy = MakeImpression(print, same);
    ASSERT_EQ(copy.minutiae.size(), print.minutiae.size());
    for (size_t i = 0; i < print.minutiae.size(); ++i) {
        EXPECT_EQ(copy.minutiae[i].x, print.minutiae[i].x);
        EXPECT_EQ(copy.minutiae[i].direction, print.minutiae[i].direction);
    }

    ImpressionSettings turned;
    turned.rotationDegrees = -30;
    turned.shiftX = 20;
    turned.shiftY = 10;
    turned.resolution = 600;
    const Impression impression = MakeImpression(print, turned);
    EXPECT_EQ(impression.width, 600);
    ASSERT_GE(impression.minutiae.size(), print.minutiae.size() * 9 / 10);
    int onRidge = 0;
    for (const MinutiaTruth& m : impression.minutiae) {
        int darkest = 255;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int x = std::clamp(m.x + dx, 0, impression.width - 1);
                const int y = std::clamp(m.y + dy, 0, impression.height - 1);
                darkest = std::min(darkest, int(impression.pixels[size_t(y) * size_t(impression.width) + size_t(x)]));
            }
        onRidge += darkest < 120;
    }
    EXPECT_GE(onRidge * 10, int(impression.minutiae.size()) * 9);
    // A direction turns with the print.
    const ImpressionMapping mapping(print, turned);
    EXPECT_EQ(mapping.mapDirection(0), 256 - 21);
}

} // namespace
