// Light and small records derived from a large record: the checks, what each copies
// from the source, and sources read lazily from their saved bytes.
#include "biometrics/extractors/finger_iris/YFingerExtractor.h"
#include "core/YList.h"
#include "finger_record_sets.h"
#include "support/error_assertions.h"

#include <vector>

namespace {

using ytest::ObjectHolder;

// A large record of the normal extractor: all six sub-records, each with minutiae of
// its own, qualities, eight-neighbour ridge counts, singular points and block
// orientations.
ObjectHolder largeRecord()
{
    ObjectHolder holder = ytest::RecordWith(ytest::MadeUpFinger(1, 30));
    YFingerRecord& r = *y::templates::fingerRecordOf(holder.get());
    // This value makes the record count as large: the refusal test replaces it with 7, 1 and 0 and
    // each time gets the error for a record that is not large.
    r.subRecordFlags = 31;
    r.position = 3;
    r.impressionType = 2;
    r.patternClass = 4;
    r.quality = 77;
    r.g = 55;
    // Sub-record 0 already has its minutiae from RecordWith, so the loop starts at 1. The
    // arguments and the quality (41 to 45) depend on the kind, so a derived record that copied
    // from the wrong sub-record would fail the comparisons.
    for (int kind = 1; kind < YFINGERR_SUB_RECORD_COUNT; ++kind) {
        YFingerSubRecord& sub = r.subRecords[kind];
        for (const YFingerMinutia& m : ytest::MadeUpFinger(uint32_t(10 + kind), 20 + kind))
            EXPECT_EQ(YFingerSubRecordAddMinutia(y::templates::handleOfSubRecord(sub), &m), 0);
        EXPECT_EQ(YFingerSubRecordUpdate(y::templates::handleOfSubRecord(sub)), 0);
        sub.quality = YByte(40 + kind);
        // Ridge counts a derived record must carry along when asked.
        YFingerMinutiaNeighbors* lists = y::templates::neighborListsOf(sub);
        // The loop only overwrites ridge counts in entries that are already linked to a neighbour,
        // so it has to come after the minutiae are added and the sub-record is updated.
        for (YInt32 i = 0; i < sub.MinutiaeNeighbors.Count; ++i)
            for (YFingerMinutiaNeighbor& e : lists[i].entries)
                if (e.index >= 0) e.ridgeCount = YByte((i + kind) % 9);
    }
    const YFingerCore core{120, 130, 64};
    const YFingerDelta delta{300, 400, 10, 90, 170};
    const YFingerDoubleCore doubleCore{200, 210};
    EXPECT_EQ(Y_LIST_ADD(r.Cores, YFingerCore, &core), 0);
    EXPECT_EQ(Y_LIST_ADD(r.Deltas, YFingerDelta, &delta), 0);
    EXPECT_EQ(Y_LIST_ADD(r.DoubleCores, YFingerDoubleCore, &doubleCore), 0);
    // The space must be reserved before the bytes are written, and its size must equal boWidth *
    // boHeight, here 3 * 2 = 6. The last byte becomes 50, which expectFieldsAndSingularPointsOf
    // looks for.
    EXPECT_EQ(y::templates::reserveBlockOrientations(r, 6), 0);
    for (int i = 0; i < 6; ++i) r.blockOrientations[i] = YByte(10 * i);
    r.boWidth = 3;
    r.boHeight = 2;
    return holder;
}

// Returns a copy, built from the pointer range, so the result does not depend on the record
// staying alive. An empty sub-record gives an empty vector.
std::vector<YFingerMinutia> minutiaeOf(const YFingerSubRecord& sub)
{
    const YFingerMinutia* m = y::templates::minutiaeOf(sub);
    return {m, m + sub.Minutiae.Count};
}

// The order counts: the same minutiae in another order are not the same. The sizes are compared
// first, which keeps b[i] within range.
bool sameMinutiae(const std::vector<YFingerMinutia>& a, const std::vector<YFingerMinutia>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].type != b[i].type || a[i].angle != b[i].angle ||
            a[i].quality != b[i].quality || a[i].curvature != b[i].curvature || a[i].g != b[i].g)
            return false;
    return true;
}

// The neighbour entries of two sub-records agree, index and ridge count.
void expectSameNeighbors(const YFingerSubRecord& a, const YFingerSubRecord& b)
{
    // Equal counts are asserted before the loop because it indexes both records' lists by a's
    // count. A failure ends only this helper, and the calling test goes on.
    ASSERT_EQ(a.MinutiaeNeighbors.Count, b.MinutiaeNeighbors.Count);
    for (YInt32 i = 0; i < a.MinutiaeNeighbors.Count; ++i)
        for (int k = 0; k < YFINGERR_MAX_MINUTIA_NEIGHBOR_COUNT; ++k) {
            // Every slot up to the maximum is compared, not just those in use, so unused entries
            // must agree as well.
            const YFingerMinutiaNeighbor& x = y::templates::neighborListsOf(a)[i].entries[k];
            const YFingerMinutiaNeighbor& y = y::templates::neighborListsOf(b)[i].entries[k];
            EXPECT_EQ(x.index, y.index) << i << "/" << k;
            EXPECT_EQ(x.ridgeCount, y.ridgeCount) << i << "/" << k;
        }
}

// Checks what light and small records take over alike. The product type, sub-record flags and
// ridge count type are left to the callers, since a derived record may differ from its source in
// them. The singular point counts and the literal values below are those set in largeRecord, so
// the source must come from there or carry the same data.
void expectFieldsAndSingularPointsOf(const YFingerRecord& source, const YFingerRecord& made)
{
    EXPECT_EQ(made.width, source.width);
    EXPECT_EQ(made.height, source.height);
    EXPECT_EQ(made.horzResolution, source.horzResolution);
    EXPECT_EQ(made.vertResolution, source.vertResolution);
    EXPECT_EQ(made.position, source.position);
    EXPECT_EQ(made.impressionType, source.impressionType);
    EXPECT_EQ(made.patternClass, source.patternClass);
    EXPECT_EQ(made.quality, source.quality);
    EXPECT_EQ(made.g, source.g);
    EXPECT_EQ(made.minutiaFormat, source.minutiaFormat);
    ASSERT_EQ(made.Cores.Count, 1);
    ASSERT_EQ(made.Deltas.Count, 1);
    ASSERT_EQ(made.DoubleCores.Count, 1);
    // angle3 is the last field of the delta, so a copy that stopped short of it would show here.
    EXPECT_EQ(static_cast<const YFingerDelta*>(made.Deltas.Items)[0].angle3, 170);
    ASSERT_EQ(made.boWidth * made.boHeight, 6);
    EXPECT_EQ(made.blockOrientations[5], 50);
}

TEST(FingerExtractorLightRecord, RefusesRecordsThatAreNotLargeRecordsOfTheNormalExtractor)
{
    const ObjectHolder source = largeRecord();
    const ObjectHolder extractor = ytest::MakeFingerExtractor();
    HYFingerRecord out = nullptr;
    EXPECT_Y_ERROR(YFingerExtractorCreateLightRecord(nullptr, Y_FALSE, Y_FALSE, &out), -11, L"hRecord is NULL",
                   L"hRecord");
    // The extractor is a valid object of another type, so this reaches the type check rather than
    // the null check.
    EXPECT_Y_ERROR(YFingerExtractorCreateLightRecord(extractor.get(), Y_FALSE, Y_FALSE, &out), -10,
                   L"hRecord type is not the one that is expected", L"hRecord");
    EXPECT_Y_ERROR(YFingerExtractorCreateLightRecord(source.get(), Y_FALSE, Y_FALSE, nullptr), -11,
                   L"pHLightRecord is NULL", L"pHLightRecord");

    // A light record is not a source of light records.
    ASSERT_EQ(YFingerExtractorCreateLightRecord(source.get(), Y_FALSE, Y_TRUE, &out), 0);
    const ObjectHolder light(out);
    // The holder already owns the light record, so out can be overwritten. The value 1 is no real
    // handle and must not be dereferenced or given to a holder; the calls that follow are all
    // expected to fail.
    out = reinterpret_cast<HYFingerRecord>(1);
    EXPECT_Y_ERROR(YFingerExtractorCreateLightRecord(light.get(), Y_FALSE, Y_FALSE, &out), -10,
                   L"The specified hRecord is not generated with non-light extractor");
    // The record's kind is checked before the out-pointer.
    EXPECT_Y_ERROR(YFingerExtractorCreateLightRecord(light.get(), Y_FALSE, Y_FALSE, nullptr), -10,
                   L"The specified hRecord is not generated with non-light extractor");
    // A record of the LargeMedium size (three sub-records) or a small one is not large.
    for (YInt32 mask : {7, 1, 0}) {
        SCOPED_TRACE(mask);
        // This changes the shared source in place, after which it no longer passes as large.
        // Checks that need a large record therefore have to come before this loop.
        y::templates::fingerRecordOf(source.get())->subRecordFlags = mask;
        // Leaving out the inverted sub-record does not relax the rule: the source must be large
        // even when only its light sub-record is wanted.
        EXPECT_Y_ERROR(YFingerExtractorCreateLightRecord(source.get(), Y_TRUE, Y_FALSE, &out), -10,
                       L"The specified hRecord is not large");
    }
}

TEST(FingerExtractorLightRecord, TakesTheLightSubRecordsAndTheSourcesFields)
{
    const ObjectHolder source = largeRecord();
    const YFingerRecord& s = *y::templates::fingerRecordOf(source.get());
    const struct {
        YBool withoutInverted, withRidgeCounts;
    } cases[] = {{Y_FALSE, Y_FALSE}, {Y_FALSE, Y_TRUE}, {Y_TRUE, Y_FALSE}, {Y_TRUE, Y_TRUE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "without inverted " << c.withoutInverted << ", ridge counts "
                                        << c.withRidgeCounts);
        HYFingerRecord out = nullptr;
        ASSERT_EQ(YFingerExtractorCreateLightRecord(source.get(), c.withoutInverted, c.withRidgeCounts, &out), 0);
        // Each pass makes a new record, and the holder releases it at the end of the pass, also
        // when an ASSERT leaves the test early.
        const ObjectHolder holder(out);
        const YFingerRecord& light = *y::templates::fingerRecordOf(out);
        EXPECT_EQ(light.cbeffProductType, 512);
        // The flag stands for the inverted sub-record, the only one a light record can have
        // besides its main one.
        EXPECT_EQ(light.subRecordFlags, c.withoutInverted ? 0 : 1);
        expectFieldsAndSingularPointsOf(s, light);
        // The sub-records change places on the way: the source's light one becomes the main one
        // here, and its light inverted one becomes the inverted one. Comparing equal kinds of both
        // records would be wrong.
        EXPECT_TRUE(sameMinutiae(minutiaeOf(light.subRecords[yfsrSubRecord]),
                                 minutiaeOf(s.subRecords[yfsrLightSubRecord])));
        EXPECT_EQ(light.subRecords[yfsrSubRecord].quality, s.subRecords[yfsrLightSubRecord].quality);
        if (c.withoutInverted) {
            EXPECT_EQ(light.subRecords[yfsrInvertedSubRecord].Minutiae.Count, 0);
        } else {
            EXPECT_TRUE(sameMinutiae(minutiaeOf(light.subRecords[yfsrInvertedSubRecord]),
                                     minutiaeOf(s.subRecords[yfsrLightInvertedSubRecord])));
            EXPECT_EQ(light.subRecords[yfsrInvertedSubRecord].quality, s.subRecords[yfsrLightInvertedSubRecord].quality);
        }
        // Kinds 0 and 1 are the main and inverted sub-records checked above; from 2 on nothing may
        // be carried over.
        for (int kind = 2; kind < YFINGERR_SUB_RECORD_COUNT; ++kind)
            EXPECT_EQ(light.subRecords[kind].Minutiae.Count, 0) << kind;
        if (c.withRidgeCounts) {
            EXPECT_EQ(light.ridgeCountsType, s.ridgeCountsType);
            expectSameNeighbors(light.subRecords[yfsrSubRecord], s.subRecords[yfsrLightSubRecord]);
        } else {
            // No ridge counts: every minutia keeps an empty neighbour list.
            EXPECT_EQ(light.ridgeCountsType, 0);
            const YFingerSubRecord& main = light.subRecords[yfsrSubRecord];
            // The lists stay parallel to the minutiae even without ridge counts, so code that
            // indexes both by minutia number keeps working.
            ASSERT_EQ(main.MinutiaeNeighbors.Count, main.Minutiae.Count);
            for (YInt32 i = 0; i < main.MinutiaeNeighbors.Count; ++i)
                EXPECT_EQ(y::templates::neighborListsOf(main)[i].count, 0);
        }
        // The light record saves and reads back with its minutiae.
        const std::vector<YByte> bytes = ytest::SavedBytes(out);
        HYFingerRecord read = nullptr;
        ASSERT_EQ(YFingerRecordCreateFromMemory(bytes.data(), bytes.size(), 0, nullptr, &read), 0);
        const ObjectHolder readHolder(read);
        // The comparison is with the source rather than the light record, so it covers both the
        // derivation and the round trip through the saved bytes.
        EXPECT_TRUE(sameMinutiae(minutiaeOf(y::templates::fingerRecordOf(read)->subRecords[yfsrSubRecord]),
                                 minutiaeOf(s.subRecords[yfsrLightSubRecord])));
    }
}

TEST(FingerExtractorSmallRecord, TakesTheLightSubRecordWithItsRidgeCounts)
{
    const ObjectHolder source = largeRecord();
    const YFingerRecord& s = *y::templates::fingerRecordOf(source.get());
    // Both arguments are null and the error names hRecord, which fixes the order of the checks.
    EXPECT_Y_ERROR(YFingerExtractorCreateSmallRecord(nullptr, nullptr), -11, L"hRecord is NULL", L"hRecord");
    EXPECT_Y_ERROR(YFingerExtractorCreateSmallRecord(source.get(), nullptr), -11, L"pHSmallRecord is NULL",
                   L"pHSmallRecord");
    HYFingerRecord out = nullptr;
    ASSERT_EQ(YFingerExtractorCreateSmallRecord(source.get(), &out), 0);
    const ObjectHolder holder(out);
    const YFingerRecord& small = *y::templates::fingerRecordOf(out);
    // A small record keeps its source's product type, where a light record gets 512. That is why
    // the small record made from a light one at the end of this test has 512 too.
    EXPECT_EQ(small.cbeffProductType, s.cbeffProductType);
    // No flag is set because only the main sub-record is filled, from the source's light one.
    EXPECT_EQ(small.subRecordFlags, 0);
    EXPECT_EQ(small.ridgeCountsType, s.ridgeCountsType);
    expectFieldsAndSingularPointsOf(s, small);
    EXPECT_TRUE(
        sameMinutiae(minutiaeOf(small.subRecords[yfsrSubRecord]), minutiaeOf(s.subRecords[yfsrLightSubRecord])));
    EXPECT_EQ(small.subRecords[yfsrSubRecord].quality, s.subRecords[yfsrLightSubRecord].quality);
    expectSameNeighbors(small.subRecords[yfsrSubRecord], s.subRecords[yfsrLightSubRecord]);
    YBool isSmall = Y_FALSE;
    ASSERT_EQ(YFingerExtractorIsSmallRecord(out, &isSmall), 0);
    EXPECT_TRUE(isSmall);

    // Any record is a source, a light one too.
    HYFingerRecord light = nullptr;
    ASSERT_EQ(YFingerExtractorCreateLightRecord(source.get(), Y_FALSE, Y_TRUE, &light), 0);
    const ObjectHolder lightHolder(light);
    HYFingerRecord fromLight = nullptr;
    ASSERT_EQ(YFingerExtractorCreateSmallRecord(light, &fromLight), 0);
    const ObjectHolder fromLightHolder(fromLight);
    EXPECT_EQ(y::templates::fingerRecordOf(fromLight)->cbeffProductType, 512);
}

TEST(FingerExtractorDerivedRecords, LazilyReadSourcesAreDecodedFirst)
{
    const ObjectHolder original = largeRecord();
    // The record read below leaves its minutiae in these bytes, so they must outlive it. Declaring
    // them before the holder ensures that, as locals are destroyed in reverse order.
    const std::vector<YByte> bytes = ytest::SavedBytes(original.get());
    const YFingerRecord& o = *y::templates::fingerRecordOf(original.get());
    HYFingerRecord read = nullptr;
    ASSERT_EQ(YFingerRecordCreateFromMemory(bytes.data(), bytes.size(), ytfNoCopy, nullptr, &read), 0);
    const ObjectHolder source(read);
    // Without this precondition the test could pass on a source that was decoded from the start,
    // and would show nothing about lazy reading.
    ASSERT_EQ(y::templates::fingerRecordOf(read)->subRecords[yfsrLightSubRecord].decoded, Y_FALSE)
        << "the read leaves the minutiae in the bytes";

    HYFingerRecord light = nullptr, small = nullptr;
    // Both records are derived from the same lazily read source, the light one first, so the
    // second call must also work on a source that an earlier derivation has used.
    ASSERT_EQ(YFingerExtractorCreateLightRecord(read, Y_FALSE, Y_TRUE, &light), 0);
    const ObjectHolder lightHolder(light);
    ASSERT_EQ(YFingerExtractorCreateSmallRecord(read, &small), 0);
    const ObjectHolder smallHolder(small);
    const YFingerRecord& l = *y::templates::fingerRecordOf(light);
    // The expected values come from the record that was saved, which never went through the lazy
    // read, so a decoding error cannot appear on both sides and cancel out.
    EXPECT_TRUE(sameMinutiae(minutiaeOf(l.subRecords[yfsrSubRecord]), minutiaeOf(o.subRecords[yfsrLightSubRecord])));
    EXPECT_TRUE(sameMinutiae(minutiaeOf(l.subRecords[yfsrInvertedSubRecord]),
                             minutiaeOf(o.subRecords[yfsrLightInvertedSubRecord])));
    expectSameNeighbors(l.subRecords[yfsrSubRecord], o.subRecords[yfsrLightSubRecord]);
    const YFingerRecord& sm = *y::templates::fingerRecordOf(small);
    EXPECT_TRUE(sameMinutiae(minutiaeOf(sm.subRecords[yfsrSubRecord]), minutiaeOf(o.subRecords[yfsrLightSubRecord])));
}

} // namespace
