/*
 * Moves hand-made finger records from record units into the coordinates of a cropped processing
 * image and back, and checks the numbers on both sides. Both tests put known points in a record,
 * call MoveRecordToProcessing and then MoveRecordToRecordUnits on the same record with the same
 * plan and resolutions, and read the points in place after each call. The first covers every kind
 * of feature with exact values, the second the ends of the coordinate range, where rounding and
 * clamping show.
 */
#include "biometrics/extractors/finger_iris/FingerRecordCoordinates.h"
#include "core/YList.h"
#include "ridges/finger_record.h"

#include <gtest/gtest.h>

namespace {

using y::finger::CropPlan;
using y::finger::MoveRecordToProcessing;
using y::finger::MoveRecordToRecordUnits;
using y::finger::ProcessingResolutions;

// A crop starting 10 and 20 pixels in at the processing resolution (5 and 10 at half).
CropPlan planWithOffsets()
{
    CropPlan plan{};
    plan.normal = {10, 20, 300, 300};
    plan.light = {5, 10, 150, 150};
    plan.limit = 2047;
    return plan;
}

// A failed ASSERT here ends only this helper, not the calling test, which would then read a list
// without the minutia.
void addMinutia(ytest::TestFingerRecord& record, int subRecord, YUInt16 x, YUInt16 y)
{
    const YFingerMinutia minutia{x, y, 1, 0, 0, 255, 255};
    ASSERT_EQ(0, Y_LIST_ADD(record.record->subRecords[subRecord].Minutiae, YFingerMinutia, &minutia));
}

// Items is untyped, so the cast must name the stored type. The list must hold at least one
// minutia; each test adds one per sub-record it reads.
const YFingerMinutia& minutiaOf(ytest::TestFingerRecord& record, int subRecord)
{
    return static_cast<const YFingerMinutia*>(record.record->subRecords[subRecord].Minutiae.Items)[0];
}

template <typename Feature>
const Feature& firstOf(const YList& list)
{
    return static_cast<const Feature*>(list.Items)[0];
}

TEST(FingerRecordCoordinates, EveryFeatureMovesByItsGeometryAndBack)
{
    ytest::TestFingerRecord record(400, 300);
    for (int i = 0; i < YFINGERR_SUB_RECORD_COUNT; ++i)
        addMinutia(record, i, 100, 200);
    const YFingerCore core{120, 220, 0};
    const YFingerDelta delta{140, 240, 0, 0, 0};
    const YFingerDoubleCore doubleCore{160, 260};
    ASSERT_EQ(0, YFingerRecordAddCore(record.handle.get(), &core));
    ASSERT_EQ(0, YFingerRecordAddDelta(record.handle.get(), &delta));
    ASSERT_EQ(0, YFingerRecordAddDoubleCore(record.handle.get(), &doubleCore));
    const CropPlan plan = planWithOffsets();
    const ProcessingResolutions resolutions{500, 500};

    ASSERT_EQ(0, MoveRecordToProcessing(*record.record, plan, resolutions));
    for (int i = 0; i < YFINGERR_SUB_RECORD_COUNT; ++i) {
        // The two light sub-records lie at half resolution with the light offsets: 100 / 2 - 5 =
        // 45 and 200 / 2 - 10 = 90. The others only lose the normal offsets: 100 - 10 = 90 and 200
        // - 20 = 180.
        const bool light = i == yfsrLightSubRecord || i == yfsrLightInvertedSubRecord;
        EXPECT_EQ(light ? 45 : 90, minutiaOf(record, i).x) << i;
        EXPECT_EQ(light ? 90 : 180, minutiaOf(record, i).y) << i;
    }
    // Singular points belong to the whole record and follow the normal geometry: 120 - 10 = 110
    // and 220 - 20 = 200.
    EXPECT_EQ(110, firstOf<YFingerCore>(record.record->Cores).x);
    EXPECT_EQ(200, firstOf<YFingerCore>(record.record->Cores).y);
    EXPECT_EQ(130, firstOf<YFingerDelta>(record.record->Deltas).x);
    EXPECT_EQ(220, firstOf<YFingerDelta>(record.record->Deltas).y);
    EXPECT_EQ(150, firstOf<YFingerDoubleCore>(record.record->DoubleCores).x);
    EXPECT_EQ(240, firstOf<YFingerDoubleCore>(record.record->DoubleCores).y);

    ASSERT_EQ(0, MoveRecordToRecordUnits(*record.record, plan, resolutions));
    for (int i = 0; i < YFINGERR_SUB_RECORD_COUNT; ++i) {
        EXPECT_EQ(100, minutiaOf(record, i).x) << i;
        EXPECT_EQ(200, minutiaOf(record, i).y) << i;
    }
    EXPECT_EQ(120, firstOf<YFingerCore>(record.record->Cores).x);
    EXPECT_EQ(240, firstOf<YFingerDelta>(record.record->Deltas).y);
    EXPECT_EQ(260, firstOf<YFingerDoubleCore>(record.record->DoubleCores).y);
}

TEST(FingerRecordCoordinates, PositionsStayInsideTheRecordRange)
{
    ytest::TestFingerRecord record(2100, 2100);
    addMinutia(record, yfsrSubRecord, 4, 6);            // left of and above the crop
    addMinutia(record, yfsrLightSubRecord, 2047, 2047);     // 1023.5 at half resolution
    CropPlan plan{};
    plan.normal = {10, 20, 2000, 2000};
    plan.limit = 2047;
    const ProcessingResolutions resolutions{500, 500};

    ASSERT_EQ(0, MoveRecordToProcessing(*record.record, plan, resolutions));
    // 4 - 10 and 6 - 20 are negative and are held at 0. The old position is lost by this, so the
    // way back is checked for the light minutia alone.
    EXPECT_EQ(0, minutiaOf(record, yfsrSubRecord).x);
    EXPECT_EQ(0, minutiaOf(record, yfsrSubRecord).y);
    EXPECT_EQ(1024, minutiaOf(record, yfsrLightSubRecord).x);

    ASSERT_EQ(0, MoveRecordToRecordUnits(*record.record, plan, resolutions));
    EXPECT_EQ(2047, minutiaOf(record, yfsrLightSubRecord).x); // 2048 without the cap
    EXPECT_EQ(2047, minutiaOf(record, yfsrLightSubRecord).y);
}

} // namespace
