/*
 * Checks the setters of a finger record's own properties, and what some of them do to the minutiae
 * stored beside those properties. The tests build a synthetic finger or palm record, call a setter
 * through the C interface and read the value back through the matching getter. Where that
 * interface is not enough, fingerRecordFields gives direct access to the record's fields, to
 * prepare a state or to look into the sub-records. Refusals come in two kinds: -12 for a number
 * outside the range for the record's kind, and -10 for a value that is not a valid setting.
 */
#include "biometrics/templates/YFingerRecord.h"

#include "support/error_assertions.h"
#include "synthetic_minutiae.h"

#include <functional>
#include <vector>

namespace {

using ytest::FingerRecordHolder;
using ytest::fingerRecordFields;

using Setter = YResult (*)(HYFingerRecord, YInt32);
using Getter = YResult (*)(HYFingerRecord, YInt32*);

// The setters that guard the record's kind: a value is taken or refused with -12 and
// the field left as it was.
TEST(YFingerRecordProperties, KindGuardsOnPositionImpressionTypeAndPatternClass)
{
    // The rows sit on the edges of the ranges. Finger positions end at 10 and palm positions run
    // from 20 to 36, so 10 is refused by a palm and 20 by a finger. Finger pattern classes have a
    // gap: 12 and 15 are taken, 13 and 14 are not.
    const struct {
        const char* name;
        Setter set;
        Getter get;
        bool palm;
        std::vector<YInt32> accepted;
        std::vector<YInt32> refused;
    } cases[] = {
        {"position", YFingerRecordSetPosition, YFingerRecordGetPosition, false, {0, 5, 10}, {-1, 11, 19, 20, 36}},
        {"position", YFingerRecordSetPosition, YFingerRecordGetPosition, true, {20, 28, 36}, {0, 10, 19, 37}},
        {"impression", YFingerRecordSetImpressionType, YFingerRecordGetImpressionType, false, {0, 9}, {-1, 10, 15, 16}},
        {"impression", YFingerRecordSetImpressionType, YFingerRecordGetImpressionType, true, {10, 15}, {0, 9, 16}},
        {"pattern", YFingerRecordSetPatternClass, YFingerRecordGetPatternClass, false, {0, 12, 15}, {-1, 13, 14, 16}},
        {"pattern", YFingerRecordSetPatternClass, YFingerRecordGetPatternClass, true, {0}, {1, 12, 15}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.palm ? " palm" : " finger"));
        FingerRecordHolder record = ytest::newSyntheticRecord(c.palm);
        for (YInt32 value : c.accepted) {
            EXPECT_EQ(c.set(record.get(), value), 0) << value;
            // No row uses -100, so a getter that returns 0 without writing its output is caught
            // here.
            YInt32 stored = -100;
            EXPECT_EQ(c.get(record.get(), &stored), 0);
            EXPECT_EQ(stored, value);
        }
        // This is the last accepted value, for example 10 for a finger's position. Every refused
        // call below must leave exactly that in place.
        YInt32 before = 0;
        ASSERT_EQ(c.get(record.get(), &before), 0);
        for (YInt32 value : c.refused) {
            EXPECT_Y_ERROR(c.set(record.get(), value), -12, L"Argument is out of range");
            YInt32 stored = -100;
            EXPECT_EQ(c.get(record.get(), &stored), 0);
            EXPECT_EQ(stored, before) << value;
        }
    }
}

TEST(YFingerRecordProperties, QualityAndGTakeAnyByte)
{
    FingerRecordHolder record = ytest::newSyntheticRecord(false);
    for (YByte value : {0, 100, 254, 255}) {
        YByte quality = 1, g = 1;
        ASSERT_EQ(YFingerRecordSetQuality(record.get(), value), 0);
        // The two properties get different values, such as 100 and 155, so a setter or getter that
        // touched the wrong field would show.
        ASSERT_EQ(YFingerRecordSetG(record.get(), static_cast<YByte>(255 - value)), 0);
        EXPECT_EQ(YFingerRecordGetQuality(record.get(), &quality), 0);
        EXPECT_EQ(YFingerRecordGetG(record.get(), &g), 0);
        EXPECT_EQ(quality, value);
        EXPECT_EQ(g, 255 - value);
    }
    YUInt16 size = 0;
    EXPECT_EQ(YFingerRecordGetHorzResolution(record.get(), &size), 0);
    EXPECT_EQ(size, ytest::syntheticResolution);
    EXPECT_EQ(YFingerRecordGetVertResolution(record.get(), &size), 0);
    EXPECT_EQ(size, ytest::syntheticResolution);
    EXPECT_EQ(YFingerRecordGetHeight(record.get(), &size), 0);
    EXPECT_EQ(size, ytest::fingerImageSize);
}

// The high byte of the CBEFF product type decides which extra sub-records may stay.
TEST(YFingerRecordProperties, CbeffProductTypeKeepsOnlyAllowedSubRecords)
{
    // The low byte plays no part: 0x01FF acts like 0x0100, and 0x0201 like 0x0200. With a high
    // byte of 1, flags 1, 7 and 31 stay but 3 does not; with 2, flag 1 stays while 7 and 31 do
    // not. With no flags set there is nothing to drop, so that row counts as kept.
    const struct {
        YInt32 flags;
        YUInt16 productType;
        bool kept;
    } cases[] = {
        {7, 0x0100, true},   {31, 0x01FF, true},  {1, 0x0100, true},   {7, 0x0200, false}, {1, 0x0201, true},
        {31, 0x0200, false}, {1, 0x0000, false},  {0, 0x0300, true},   {31, 0x0000, false}, {3, 0x0100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        SCOPED_TRACE(c.productType);
        FingerRecordHolder record = ytest::newSyntheticRecord(false);
        ytest::SyntheticContents contents;
        contents.minutiaCount = 5;
        contents.subRecordFlags = 31;
        ytest::fillSyntheticRecord(record, 3, contents);
        YFingerRecord& fields = fingerRecordFields(record);
        // Written directly, after filling with flags 31, so that every sub-record holds 5 minutiae
        // whatever flags the row asks for. A kept row with flags 1 therefore still expects 5 in
        // all of them: the setter keeps or drops the extras as a whole.
        fields.subRecordFlags = c.flags;
        fields.ridgeCountsType = yfrctNone;

        ASSERT_EQ(YFingerRecordSetCbeffProductType(record.get(), c.productType), 0);
        YUInt16 stored = 0;
        EXPECT_EQ(YFingerRecordGetCbeffProductType(record.get(), &stored), 0);
        EXPECT_EQ(stored, c.productType);
        EXPECT_EQ(fields.subRecordFlags, c.kept ? c.flags : 0);
        // The main sub-record keeps its minutiae in both outcomes; the loop below starts after it.
        EXPECT_EQ(fields.subRecords[yfsrSubRecord].Minutiae.Count, 5);
        for (int i = yfsrInvertedSubRecord; i < YFINGERR_SUB_RECORD_COUNT; ++i) {
            const YFingerSubRecord& subRecord = fields.subRecords[i];
            EXPECT_EQ(subRecord.Minutiae.Count, c.kept ? 5 : 0) << i;
            EXPECT_EQ(subRecord.MinutiaeNeighbors.Count, subRecord.Minutiae.Count) << i;
            if (!c.kept) {
                // Dropping a sub-record also puts its quality back to 255, the value a new record
                // starts with.
                EXPECT_EQ(subRecord.quality, 255) << i;
            }
        }
    }
}

TEST(YFingerRecordProperties, RidgeCountsTypeTakesTheSixKindsOnly)
{
    FingerRecordHolder record = ytest::newSyntheticRecord(false);
    // These are refused with -10, not with the -12 that the range checks on position or impression
    // type give.
    for (YInt32 value : {-1, 3, 4, 7, 128, 131, 133, 256}) {
        EXPECT_Y_ERROR(YFingerRecordSetRidgeCountsType(record.get(), value), -10, L"Invalid argument");
    }
    // Ten minutiae make index 9 the last valid one, so the neighbor query below passes its index
    // check and reports 0 because the type is none.
    ytest::addMinutiae(ytest::subRecordHandle(record, yfsrSubRecord), ytest::syntheticMinutiae(1, 10, false));
    EXPECT_EQ(YFingerRecordSetRidgeCountsType(record.get(), yfrctNone), 0);
    YInt32 type = -1;
    EXPECT_EQ(YFingerRecordGetRidgeCountsType(record.get(), &type), 0);
    EXPECT_EQ(type, 0);
    YInt32 count = -1;
    EXPECT_EQ(YFingerRecordGetMinutiaNeighborCount(record.get(), 9, &count), 0);
    EXPECT_EQ(count, 0);
}

TEST(YFingerRecordProperties, MinutiaFormatClearsTheFieldsItDrops)
{
    // The rows show one bit for each field: 6 lacks bit 1 and loses quality, 5 lacks bit 2 and
    // loses curvature, 3 lacks bit 4 and loses G.
    const struct {
        YInt32 format;
        bool quality, curvature, g;
    } cases[] = {
        {7, true, true, true}, {6, false, true, true}, {5, true, false, true},
        {3, true, true, false}, {0, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        FingerRecordHolder record = ytest::newSyntheticRecord(true);
        ytest::SyntheticContents contents;
        contents.minutiaCount = 12;
        ytest::fillSyntheticRecord(record, 11, contents);
        // The snapshot is taken before the format changes and covers every sub-record, because the
        // setter must clear the dropped fields in all of them.
        std::vector<std::vector<YFingerMinutia>> before;
        for (int i = 0; i < YFINGERR_SUB_RECORD_COUNT; ++i)
            before.push_back(ytest::minutiaeOf(ytest::subRecordHandle(record, i)));

        ASSERT_EQ(YFingerRecordSetMinutiaFormat(record.get(), c.format), 0);
        YInt32 format = -1;
        EXPECT_EQ(YFingerRecordGetMinutiaFormat(record.get(), &format), 0);
        EXPECT_EQ(format, c.format);
        for (int i = 0; i < YFINGERR_SUB_RECORD_COUNT; ++i) {
            std::vector<YFingerMinutia> expected = before[static_cast<size_t>(i)];
            for (YFingerMinutia& minutia : expected) {
                // A cleared quality is 0, while a cleared curvature or G is 255. Position, type
                // and angle must come through unchanged, as whole minutiae are compared.
                if (!c.quality) minutia.quality = 0;
                if (!c.curvature) minutia.curvature = 255;
                if (!c.g) minutia.g = 255;
            }
            EXPECT_EQ(ytest::minutiaeOf(ytest::subRecordHandle(record, i)), expected) << i;
        }
        // Switching a field back on does not bring its values back.
        ASSERT_EQ(YFingerRecordSetMinutiaFormat(record.get(), 7), 0);
        YFingerMinutia first{};
        ASSERT_EQ(YFingerRecordGetMinutia(record.get(), 0, &first), 0);
        EXPECT_EQ(first.quality, c.quality ? before[0][0].quality : 0);
    }

    FingerRecordHolder record = ytest::newSyntheticRecord(false);
    // 7 has all three bits set, so 8 is the first value above the valid formats.
    for (YInt32 value : {-1, 8, 16}) {
        EXPECT_Y_ERROR(YFingerRecordSetMinutiaFormat(record.get(), value), -10, L"Invalid argument");
    }
}

} // namespace
