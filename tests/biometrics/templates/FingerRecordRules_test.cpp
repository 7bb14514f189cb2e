/*
 * Checks which coordinates a finger or palm record accepts, and with which error it refuses the
 * rest. newRecord makes a record of a given size, resolution and flags, addEverywhere offers one
 * point to it as four kinds of feature, and the table test compares their common result with the
 * expected one. The second test asks the internal functions directly whether the largest
 * coordinate they compute is also the last one they accept.
 */
#include "biometrics/templates/FingerRecordInternal.h"

#include "support/error_assertions.h"
#include "synthetic_minutiae.h"

namespace {

using ytest::FingerRecordHolder;

FingerRecordHolder newRecord(bool palm, YUInt16 width, YUInt16 height, YUInt16 horzResolution,
                             YUInt16 vertResolution, YTemplateFlags flags = 0)
{
    HYFingerRecord hRecord = nullptr;
    EXPECT_EQ(YFingerRecordCreateEx(palm ? Y_TRUE : Y_FALSE, width, height, horzResolution, vertResolution, flags,
                                    &hRecord),
              0);
    return FingerRecordHolder(hRecord);
}

// Minutiae and every singular point follow the same coordinate rule.
YResult addEverywhere(const FingerRecordHolder& record, YUInt16 x, YUInt16 y)
{
    YFingerMinutia minutia{x, y, yfmtEnd, 0, 0, 255, 255};
    YFingerCore core{x, y, -1};
    YFingerDelta delta{x, y, -1, -1, -1};
    YFingerDoubleCore doubleCore{x, y};
    // Each add runs before the results are compared, so an accepted point leaves one item of each
    // kind in the record.
    const YResult results[] = {YFingerRecordAddMinutia(record.get(), &minutia),
                               YFingerRecordAddCore(record.get(), &core), YFingerRecordAddDelta(record.get(), &delta),
                               YFingerRecordAddDoubleCore(record.get(), &doubleCore)};
    for (YResult result : results) {
        // -1000 is no expected result in the table, so a disagreement fails whether the case wants
        // success or -10.
        if (result != results[0]) return -1000; // the four kinds disagree
    }
    return results[0];
}

TEST(FingerRecordRules, CoordinateRuleCountsFiveHundredUnitsPerResolutionUnit)
{
    // Within the range limits a finger point is inside when (coordinate * resolution + 250) / 500,
    // in whole numbers, is less than the image size. At resolution 250, 198 gives 49750 / 500 = 99
    // and fits 100 pixels, while 199 gives exactly 100 and does not. With height 40 the same sum
    // gives 39 for y 78 and 40 for y 79.
    const struct {
        bool palm;
        YUInt16 width, height, horzResolution, vertResolution;
        YTemplateFlags flags;
        YUInt16 x, y;
        YResult result;
    } cases[] = {
        // 500 ppi: one unit per pixel.
        {false, 100, 100, 500, 500, 0, 99, 99, 0},
        {false, 100, 100, 500, 500, 0, 100, 0, -10},
        {false, 100, 100, 500, 500, 0, 0, 100, -10},
        // 1000 ppi: (50 * 1000 + 250) / 500 = 100 is outside.
        {false, 100, 100, 1000, 1000, 0, 49, 49, 0},
        {false, 100, 100, 1000, 1000, 0, 50, 0, -10},
        {false, 100, 100, 1000, 1000, 0, 0, 50, -10},
        // Each axis by its own resolution and size.
        {false, 100, 40, 1000, 250, 0, 49, 78, 0},
        {false, 100, 40, 1000, 250, 0, 49, 79, -10},
        // 250 ppi: rounding half up, 199 -> 99.5 rounds to 100.
        {false, 100, 100, 250, 250, 0, 198, 0, 0},
        {false, 100, 100, 250, 250, 0, 199, 0, -10},
        // Unbounded: only the finger range 0-2047.
        {false, 100, 100, 500, 500, ytfUnboundedCoordinates, 2047, 2047, 0},
        {false, 100, 100, 500, 500, ytfUnboundedCoordinates, 2048, 0, -10},
        // A large image still caps a finger at 2047.
        {false, 5000, 5000, 500, 500, 0, 2047, 0, 0},
        {false, 5000, 5000, 500, 500, 0, 2048, 0, -10},
        // Palms: 0-16383 whatever the image.
        {true, 1, 1, 500, 500, 0, 16383, 16383, 0},
        {true, 1, 1, 500, 500, 0, 16384, 0, -10},
        {true, 1, 1, 500, 500, 0, 0, 16384, -10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.palm ? "palm " : "finger ") << c.width << "x" << c.height << " at "
                                        << c.horzResolution << "/" << c.vertResolution << ", (" << c.x << ", " << c.y
                                        << ")");
        FingerRecordHolder record =
            newRecord(c.palm, c.width, c.height, c.horzResolution, c.vertResolution, c.flags);
        if (c.result < 0) {
            EXPECT_Y_ERROR(addEverywhere(record, c.x, c.y), c.result, L"Invalid argument");
        } else {
            EXPECT_EQ(addEverywhere(record, c.x, c.y), 0);
        }
    }
}

// What the readers keep as maxX and maxY is the last coordinate the rule accepts.
TEST(FingerRecordRules, LargestInsideCoordinateIsTheRulesEdge)
{
    for (YUInt16 size : {1, 2, 99, 100, 500, 4000, 65535}) {
        for (YUInt16 resolution : {1, 72, 250, 333, 500, 999, 1000, 5000, 65535}) {
            FingerRecordHolder record = newRecord(false, size, size, resolution, resolution, 0);
            const YFingerRecord& fields = ytest::fingerRecordFields(record);
            const YInt32 largest = y::templates::largestInsideCoordinate(size, resolution);
            // Size 4000 at resolution 500 gives 3999, which the 2047 limit refuses before the
            // image edge matters.
            if (largest > YFINGERR_MAX_FINGER_COORDINATE) continue; // the finger range decides there
            EXPECT_TRUE(y::templates::pointInsideRecord(fields, largest, largest)) << size << " " << resolution;
            // y stays 0 so that x alone causes the refusal.
            EXPECT_FALSE(y::templates::pointInsideRecord(fields, largest + 1, 0)) << size << " " << resolution;
        }
    }
    EXPECT_EQ(y::templates::largestInsideCoordinate(100, 1000), 49);
    EXPECT_EQ(y::templates::largestInsideCoordinate(100, 500), 99);
    // The largest x with x * 1 + 250 below 65535 * 500 = 32767500 is 32767249, far past 16 bits,
    // so the result needs a wider integer than the size.
    EXPECT_EQ(y::templates::largestInsideCoordinate(65535, 1), 32767249);
}

} // namespace
