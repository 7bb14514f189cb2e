// Running the finger passes on generated prints, and grading the minutiae found against
// the generator's truth.
#pragma once

#include "biometrics/extractors/finger_iris/finger/FingerPasses.h"
#include "biometrics/extractors/finger_iris/ridges/finger_record.h"
#include "biometrics/extractors/finger_iris/ridges/row_images.h"
#include "biometrics/templates/FingerRecordInternal.h"
#include "support/synthetic_prints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Whole passes on generated prints take seconds under the sanitizers: such tests run in
// the optimised build only.
#if defined(__SANITIZE_ADDRESS__)
#define SKIP_SLOW_UNDER_SANITIZERS() GTEST_SKIP() << "too slow under the sanitizers; the optimised build runs it"
#else
#define SKIP_SLOW_UNDER_SANITIZERS() (void)0
#endif

namespace ytest {

// A record as extraction starts it: product type 256, the sub-records of mask, curvature
// and G values, eight-neighbour ridge counts.
inline TestFingerRecord ExtractionRecord(int w, int h, YInt32 mask)
{
    TestFingerRecord record(w, h);
    record.record->cbeffProductType = 256;
    record.record->subRecordFlags = mask;
    record.record->minutiaFormat = yfmfCurvature | yfmfG;
    EXPECT_EQ(YFingerRecordSetRidgeCountsType(record.handle.get(), yfrctEightNeighbors), 0);
    return record;
}

inline y::finger::PassArguments PassArgumentsFor(TestRows& image, YFingerRecord* record)
{
    return {image.w(), image.h(), image.rows(), false, record, false, true, 255, 15, 15, 15, 2047, 2047, 0};
}

// The image at half size, each pixel the rounded mean of a 2 x 2 block: the light pass's
// input for a 500-ppi image.
inline TestRows HalfSize(const TestRows& image)
{
    TestRows half(image.w() / 2, image.h() / 2);
    for (int y = 0; y < half.h(); ++y)
        for (int x = 0; x < half.w(); ++x)
            half.at(x, y) = uint8_t((image.at(2 * x, 2 * y) + image.at(2 * x + 1, 2 * y) + image.at(2 * x, 2 * y + 1) +
                                     image.at(2 * x + 1, 2 * y + 1) + 2) /
                                    4);
    return half;
}

// A record with all six sub-records of a 500-ppi image, as extraction leaves it before
// its qualities: the normal pass's four and the light pass's two, the light minutiae
// moved to the record's 500-ppi frame.
inline TestFingerRecord ExtractFullRecord(const Impression& impression)
{
    TestRows image(impression.width, impression.height, impression.pixels);
    TestRows half = HalfSize(image);
    TestFingerRecord record = ExtractionRecord(image.w(), image.h(), 31);
    EXPECT_EQ(y::finger::ExtractFingerCore(PassArgumentsFor(image, record.record), y::finger::Params{}), 0);
    TestFingerRecord light = ExtractionRecord(half.w(), half.h(), 1);
    y::finger::PassArguments arguments = PassArgumentsFor(half, light.record);
    arguments.wantSingularPoints = false;
    EXPECT_EQ(y::finger::ExtractFingerLightCore(arguments, y::finger::LightParams{}), 0);
    for (int kind = 0; kind < 2; ++kind) {
        const YFingerSubRecord& from = light.record->subRecords[kind];
        YFingerSubRecord& to = record.record->subRecords[yfsrLightSubRecord + kind];
        for (YInt32 i = 0; i < from.Minutiae.Count; ++i) {
            YFingerMinutia m = y::templates::minutiaeOf(from)[i];
            m.x = YUInt16(2 * m.x);
            m.y = YUInt16(2 * m.y);
            EXPECT_EQ(YFingerSubRecordAddMinutia(y::templates::handleOfSubRecord(to), &m), 0);
        }
    }
    return record;
}

inline std::vector<YFingerMinutia> MinutiaeOf(const YFingerSubRecord& subRecord)
{
    const YFingerMinutia* m = y::templates::minutiaeOf(subRecord);
    return std::vector<YFingerMinutia>(m, m + subRecord.Minutiae.Count);
}

struct Grade {
    int truths = 0;
    int found = 0;
    int matchedTruths = 0;
    int matchedFound = 0;
    double recall() const { return truths == 0 ? 0 : double(matchedTruths) / truths; }
    double precision() const { return found == 0 ? 0 : double(matchedFound) / found; }
    Grade& operator+=(const Grade& g)
    {
        truths += g.truths;
        found += g.found;
        matchedTruths += g.matchedTruths;
        matchedFound += g.matchedFound;
        return *this;
    }
};

inline int DirectionDifference(int a, int b)
{
    const int d = (a - b) & 0xFF;
    return d > 128 ? 256 - d : d;
}

// A truth minutia is found, and a found minutia is right, when the other lies within
// 10 px and its direction within 32 of 256. Found minutiae count only where the truth is
// kept: at least 16 px inside the print's foreground. scale maps found coordinates to the
// truth's.
inline Grade GradeMinutiae(const std::vector<MinutiaTruth>& truth, const std::vector<YFingerMinutia>& found,
                           const SyntheticPrint& print, int scale = 1)
{
    const auto close = [&](const MinutiaTruth& t, const YFingerMinutia& m) {
        return std::hypot(double(t.x) - m.x * scale, double(t.y) - m.y * scale) <= 10 &&
               DirectionDifference(t.direction, m.angle) <= 32;
    };
    Grade grade;
    grade.truths = int(truth.size());
    for (const MinutiaTruth& t : truth) {
        bool hit = false;
        for (const YFingerMinutia& m : found) hit = hit || close(t, m);
        grade.matchedTruths += hit;
    }
    for (const YFingerMinutia& m : found) {
        const double rho = std::sqrt(print.foreground.normalisedRadiusSquared(m.x * scale, m.y * scale));
        const double depth = (1 - rho) * std::min(print.foreground.radiusX, print.foreground.radiusY);
        if (depth < 16) continue;
        ++grade.found;
        bool hit = false;
        for (const MinutiaTruth& t : truth) hit = hit || close(t, m);
        grade.matchedFound += hit;
    }
    return grade;
}

} // namespace ytest
