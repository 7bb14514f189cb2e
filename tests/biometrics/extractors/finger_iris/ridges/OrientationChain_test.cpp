// The orientation chain on generated prints, as the extraction runs it with the default
// parameters of the normal path: 3 x 3 mean, contrast normalisation, block orientations
// and their singular points, pixel orientations, singular-point placement and the bad
// marks. The prints come with the model that grew them, so the field and the poles are
// measured against a truth the engine never saw.
#include "biometrics/extractors/finger_iris/ridges/RidgeAngles.h"
#include "orientation_chain.h"
#include "orientation_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

using namespace y::ridges;
using ytest::DepthInside;
using ytest::TestRows;

struct Found {
    int x;
    int y;
    int weight; // cores a double core stands for: 1 for a core, 2 for a double core
    bool delta;
};

std::vector<Found> FoundPoints(const YFingerRecord& record)
{
    std::vector<Found> points;
    for (YInt32 i = 0; i < record.Cores.Count; ++i) {
        const YFingerCore& p = Y_LIST_ITEMS(record.Cores, YFingerCore)[i];
        points.push_back({p.x, p.y, 1, false});
    }
    for (YInt32 i = 0; i < record.DoubleCores.Count; ++i) {
        const YFingerDoubleCore& p = Y_LIST_ITEMS(record.DoubleCores, YFingerDoubleCore)[i];
        points.push_back({p.x, p.y, 2, false});
    }
    for (YInt32 i = 0; i < record.Deltas.Count; ++i) {
        const YFingerDelta& p = Y_LIST_ITEMS(record.Deltas, YFingerDelta)[i];
        points.push_back({p.x, p.y, 1, true});
    }
    return points;
}

// A pole can only be found where the two block rings around it (reaching 2.5 blocks, 40
// px, from it) lie on usable ridges: the poles 48 px or more inside the foreground. The
// generator puts a whorl's deltas nearer the edge than that.
constexpr double reachableDepth = 48;

struct PoleScore {
    int poles = 0;     // reachable poles
    int found = 0;     // of those, found
    int edgePoles = 0; // poles nearer the edge
    int edgeFound = 0;
    int extra = 0;
};

// Each truth pole is found by a reported point of its type within 16 px; a double core
// (a whorl's centre, where two cores lie close together) stands for up to two cores. A
// reported point that finds no pole is extra.
PoleScore ScorePoles(const ytest::SyntheticPrint& print, const ytest::Impression& impression,
                     const std::vector<Found>& points)
{
    PoleScore score;
    std::vector<int> used(points.size(), 0);
    const auto match = [&](const ytest::SingularTruth& pole, bool delta) {
        const bool reachable = DepthInside(print, pole.x, pole.y) >= reachableDepth;
        ++(reachable ? score.poles : score.edgePoles);
        for (size_t i = 0; i < points.size(); ++i) {
            if (points[i].delta != delta || used[i] >= points[i].weight) continue;
            if (std::hypot(points[i].x - pole.x, points[i].y - pole.y) > 16) continue;
            ++used[i];
            ++(reachable ? score.found : score.edgeFound);
            return;
        }
    };
    for (const ytest::SingularTruth& core : impression.cores) match(core, false);
    for (const ytest::SingularTruth& delta : impression.deltas) match(delta, true);
    for (int u : used) score.extra += u == 0;
    return score;
}

bool NearPole(const ytest::Impression& impression, int x, int y, double radius)
{
    for (const auto* poles : {&impression.cores, &impression.deltas})
        for (const ytest::SingularTruth& p : *poles)
            if (std::hypot(p.x - x, p.y - y) < radius) return true;
    return false;
}

// The pixel orientations over the usable foreground, 24 px or more from a pole, against
// the model's; and how much of the foreground's core (past the fade at its edge) and of
// the background (24 px or more outside) the segmentation keeps.
struct FieldScore {
    double errorSum = 0;
    int64_t measured = 0;
    int64_t core = 0;
    int64_t coreKept = 0;
    int64_t background = 0;
    int64_t backgroundKept = 0;

    void add(const FieldScore& other)
    {
        errorSum += other.errorSum;
        measured += other.measured;
        core += other.core;
        coreKept += other.coreKept;
        background += other.background;
        backgroundKept += other.backgroundKept;
    }
    double meanError() const { return errorSum / double(measured); }
    double coreKeptShare() const { return double(coreKept) / double(core); }
    double backgroundKeptShare() const { return double(backgroundKept) / double(background); }
};

FieldScore ScoreField(const ytest::SyntheticPrint& print, const ytest::Impression& impression,
                      const TestRows& orientations)
{
    FieldScore score;
    for (int y = 0; y < impression.height; ++y)
        for (int x = 0; x < impression.width; ++x) {
            const YByte o = orientations.at(x, y);
            const bool kept = (o & badOrientationBit) == 0;
            const double depth = DepthInside(print, x, y);
            if (depth >= 24) {
                ++score.core;
                score.coreKept += kept;
            }
            if (depth <= -24) {
                ++score.background;
                score.backgroundKept += kept;
            }
            if (!kept || depth <= 0 || NearPole(impression, x, y, 24)) continue;
            score.errorSum += OrientDiff(o, ytest::orientationByte(print.orientationAt(x, y)));
            ++score.measured;
        }
    return score;
}

// The 20 prints (arches, loops and whorls in turn, each of its own seed) run as four
// tests of five, so that they spread over the test runner's jobs. Each five meets the
// bounds set for the twenty: a mean error of at most 4 steps and 90 % of the reachable
// poles found; of the at most 2 extra points allowed over the twenty, none in any five.
class GeneratedPrints : public ::testing::TestWithParam<int> {};

TEST_P(GeneratedPrints, GiveTheModelsFieldAndPoles)
{
    const ytest::PrintPattern patterns[] = {ytest::PrintPattern::Arch, ytest::PrintPattern::Loop,
                                            ytest::PrintPattern::Whorl};
    PoleScore poles;
    FieldScore field;
    for (int n = 5 * GetParam(); n < 5 * GetParam() + 5; ++n) {
        const ytest::SyntheticPrint& print = ytest::SharedSyntheticPrint(patterns[n % 3], uint64_t(n / 3 + 1));
        ytest::ImpressionSettings settings;
        settings.seed = uint64_t(100 + n);
        const ytest::Impression impression = ytest::MakeImpression(print, settings);
        const ytest::OrientationChain chain = ytest::RunOrientationChain(impression);

        const FieldScore printField = ScoreField(print, impression, chain.orientations);
        const PoleScore printPoles = ScorePoles(print, impression, FoundPoints(*chain.record.record));
        std::printf("print %2d: mean error %.2f steps over %lld pixels, foreground kept %.3f, background kept %.3f, "
                    "poles %d of %d, near the edge %d of %d, extra %d\n",
                    n, printField.meanError(), static_cast<long long>(printField.measured),
                    printField.coreKeptShare(), printField.backgroundKeptShare(), printPoles.found, printPoles.poles,
                    printPoles.edgeFound, printPoles.edgePoles, printPoles.extra);
        field.add(printField);
        poles.poles += printPoles.poles;
        poles.found += printPoles.found;
        poles.edgePoles += printPoles.edgePoles;
        poles.edgeFound += printPoles.edgeFound;
        poles.extra += printPoles.extra;
    }
    std::printf("prints %d to %d: mean error %.2f steps, foreground kept %.3f, background kept %.3f, poles %d of %d, "
                "near the edge %d of %d, extra %d\n",
                5 * GetParam(), 5 * GetParam() + 4, field.meanError(), field.coreKeptShare(),
                field.backgroundKeptShare(), poles.found, poles.poles, poles.edgeFound, poles.edgePoles, poles.extra);
    EXPECT_LE(field.meanError(), 4.0);
    EXPECT_GE(field.coreKeptShare(), 0.95);
    EXPECT_LE(field.backgroundKeptShare(), 0.05);
    EXPECT_GE(poles.found * 10, poles.poles * 9);
    EXPECT_EQ(poles.extra, 0);
}

INSTANTIATE_TEST_SUITE_P(OrientationChain, GeneratedPrints, ::testing::Range(0, 4));

} // namespace
