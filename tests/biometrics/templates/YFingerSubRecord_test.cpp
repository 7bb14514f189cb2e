/*
 * Drives the minutiae of a finger sub-record through the exported functions and, where a result is
 * not visible through them, reads the record's fields directly. A test starts from a synthetic
 * finger or palm record, takes a sub-record handle from it and adds minutiae before calling what
 * it checks. The rule behind much of it is that the minutia list and the neighbour list grow,
 * shrink and reserve space together, so that index i means the same minutia in both. Record-level
 * functions are mixed in with sub-record ones because both act on the same default sub-record.
 * Refused calls are checked for their code and message, and in several tests for leaving the
 * stored data as it was.
 */
#include "biometrics/templates/YFingerSubRecord.h"

#include "support/error_assertions.h"
#include "synthetic_minutiae.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using ytest::FingerRecordHolder;
using ytest::fingerRecordFields;
using ytest::subRecordHandle;

// This message carries no argument name, so the cases that use it expect a null param.
constexpr const wchar_t* greaterOrEqualToCount = L"index is greater than or equal to YList.Count";

// The trailing 40, 9 and 8 are quality, curvature and g. A record keeps them only if its minutia
// format includes those fields, so a test that compares stored minutiae with this value sets
// allMinutiaFields first.
YFingerMinutia minutiaAt(YUInt16 x, YUInt16 y, YByte angle = 0)
{
    return YFingerMinutia{x, y, yfmtBifurcation, angle, 40, 9, 8};
}

// Fills every list of a sub-record by hand, as the extractor does for explicit lists:
// minutia i lists i + 1 and i + 2 (modulo the count) with ridge counts i and i + 1;
// packed carries distance and direction bits along.
void fillLists(YFingerRecord& record, int subRecord, YInt32 type, YInt32 packed = 0)
{
    // The type is held by the record and by the sub-record; both are set so that they agree.
    record.ridgeCountsType = type;
    YFingerSubRecord& fields = record.subRecords[subRecord];
    fields.neighborsType = type;
    // The count is taken from the neighbour list itself, so the minutiae must have been added
    // before this runs; on an empty sub-record the loop does nothing.
    const YInt32 count = fields.MinutiaeNeighbors.Count;
    for (YInt32 i = 0; i < count; ++i) {
        YFingerMinutiaNeighbors& list = Y_LIST_ITEMS(fields.MinutiaeNeighbors, YFingerMinutiaNeighbors)[i];
        list.count = 2;
        // With five minutiae and packed 0, minutia 3 gets {4, 3} and {0, 4}, and minutia 4 gets
        // {0, 4} and {1, 5}. The OR keeps the index readable because packed leaves the low 16 bits
        // zero.
        list.entries[0] = {((i + 1) % count) | packed, static_cast<YByte>(i)};
        list.entries[1] = {((i + 2) % count) | packed, static_cast<YByte>(i + 1)};
    }
}

// Add, insert and set must treat a minutia alike: fields outside the record's format are first
// replaced by their defaults (quality 0, curvature and g 255), and the result is then checked.
// That order is why quality 101 is refused under format 7 but accepted under format 0, where it is
// stored as 0.
TEST(YFingerSubRecord, MinutiaeAreNormalisedByTheFormatAndChecked)
{
    // Types 0 to 3 are accepted while -1 and 4 are refused, and the angle may be 255. An empty
    // stored value marks a refused case, where it is not looked at.
    const struct {
        YInt32 format;
        YFingerMinutia given;
        YResult result;
        YFingerMinutia stored;
    } cases[] = {
        {7, {10, 20, 1, 30, 100, 4, 5}, 0, {10, 20, 1, 30, 100, 4, 5}},
        {7, {10, 20, 1, 30, 101, 4, 5}, -10, {}},
        {0, {10, 20, 1, 30, 101, 4, 5}, 0, {10, 20, 1, 30, 0, 255, 255}},
        {yfmfQuality, {10, 20, 2, 30, 50, 4, 5}, 0, {10, 20, 2, 30, 50, 255, 255}},
        {yfmfCurvature | yfmfG, {10, 20, 3, 30, 50, 4, 5}, 0, {10, 20, 3, 30, 0, 4, 5}},
        {yfmfG, {10, 20, 0, 255, 50, 4, 5}, 0, {10, 20, 0, 255, 0, 255, 5}},
        {7, {10, 20, 4, 30, 50, 4, 5}, -10, {}},
        {7, {10, 20, -1, 30, 50, 4, 5}, -10, {}},
        {7, {500, 20, 1, 30, 50, 4, 5}, -10, {}},
    };
    using Store = std::function<YResult(HYFingerSubRecord, const YFingerMinutia*)>;
    // Insert and set use index 1 of a list of two, so insert has to shift a minutia and set has to
    // replace the last one.
    const std::pair<const char*, Store> stores[] = {
        {"add", YFingerSubRecordAddMinutia},
        {"insert", [](HYFingerSubRecord h, const YFingerMinutia* p) { return YFingerSubRecordInsertMinutia(h, 1, p); }},
        {"set", [](HYFingerSubRecord h, const YFingerMinutia* p) { return YFingerSubRecordSetMinutia(h, 1, p); }},
    };
    for (const auto& [name, store] : stores) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << name << " format " << c.format << " quality " << int{c.given.quality}
                                            << " type " << c.given.type << " x " << c.given.x);
            // A new record for each pairing keeps the format and minutiae of one case out of the
            // next.
            FingerRecordHolder record = ytest::newSyntheticRecord(false);
            ASSERT_EQ(YFingerRecordSetMinutiaFormat(record.get(), c.format), 0);
            HYFingerSubRecord hSubRecord = subRecordHandle(record, yfsrExtraSubRecord);
            const std::vector<YFingerMinutia> start{minutiaAt(1, 1), minutiaAt(2, 2)};
            ytest::addMinutiae(hSubRecord, start);
            // Read back after storing, since the format may have changed the optional fields of
            // the starting minutiae.
            const std::vector<YFingerMinutia> before = ytest::minutiaeOf(hSubRecord);
            if (c.result < 0) {
                EXPECT_Y_ERROR(store(hSubRecord, &c.given), c.result, L"Invalid argument");
                // A refused minutia must neither be stored nor disturb its neighbours in the list.
                EXPECT_EQ(ytest::minutiaeOf(hSubRecord), before);
                continue;
            }
            ASSERT_EQ(store(hSubRecord, &c.given), 0);
            const std::vector<YFingerMinutia> after = ytest::minutiaeOf(hSubRecord);
            // Add appends behind the two starting minutiae, at index 2; insert and set both leave
            // the new one at index 1. The size is asserted next so that a failed store cannot lead
            // to a read past the vector.
            const size_t at = std::string(name) == "add" ? 2 : 1;
            ASSERT_GT(after.size(), at);
            EXPECT_EQ(after[at], c.stored);
        }
    }
}

// A finger sub-record holds up to 255 minutiae and a palm one up to 65535. The list is filled
// exactly to the limit, so the next add or insert is the first that must fail.
TEST(YFingerSubRecord, MinutiaLimitsOfFingersAndPalms)
{
    for (bool palm : {false, true}) {
        SCOPED_TRACE(palm ? "palm" : "finger");
        const YInt32 limit = palm ? 65535 : 255;
        FingerRecordHolder record = ytest::newSyntheticRecord(palm);
        HYFingerSubRecord hSubRecord = subRecordHandle(record, palm ? yfsrLightInvertedSubRecord : yfsrSubRecord);
        ytest::addMinutiae(hSubRecord, ytest::syntheticMinutiae(palm ? 21 : 22, limit, palm));
        const YFingerMinutia extra = minutiaAt(3, 3);
        // The minutia itself is acceptable, as the insert at the end shows; what fails is the
        // state of the full list, hence -7 and not an argument error.
        EXPECT_Y_ERROR(YFingerSubRecordAddMinutia(hSubRecord, &extra), -7,
                       L"Attempted to execute operation that is not valid for the object");
        EXPECT_Y_ERROR(YFingerSubRecordInsertMinutia(hSubRecord, 0, &extra), -7,
                       L"Attempted to execute operation that is not valid for the object");
        YInt32 count = 0;
        EXPECT_EQ(YFingerSubRecordGetMinutiaCount(hSubRecord, &count), 0);
        EXPECT_EQ(count, limit);
        // Index 5 is the palm sub-record filled above and index 0 the finger one. The refused
        // calls must not have added a neighbour list either.
        EXPECT_EQ(fingerRecordFields(record).subRecords[palm ? 5 : 0].MinutiaeNeighbors.Count, limit);
        // Removing the last minutia frees one place, and an insert at the front then succeeds, so
        // being full is not a lasting state.
        ASSERT_EQ(YFingerSubRecordRemoveMinutiaAt(hSubRecord, limit - 1), 0);
        EXPECT_EQ(YFingerSubRecordInsertMinutia(hSubRecord, 0, &extra), 0);
    }
}

// Index errors return -12, but the two ends of the range are reported differently: a negative
// index names the argument in both message and param, while one that is too large is compared with
// YList.Count and has no param. With two minutiae, index 2 is already too large for get, set and
// remove, whereas insert accepts 2 as an append and first refuses 3.
TEST(YFingerSubRecord, IndexChecksNameTheirArgument)
{
    FingerRecordHolder record = ytest::newSyntheticRecord(false);
    // Without all fields in the format, the final comparison with minutiaAt would fail on quality,
    // curvature and g.
    ASSERT_EQ(YFingerRecordSetMinutiaFormat(record.get(), ytest::allMinutiaFields), 0);
    HYFingerSubRecord hSubRecord = subRecordHandle(record, yfsrSubRecord);
    ytest::addMinutiae(hSubRecord, {minutiaAt(1, 1), minutiaAt(2, 2)});
    // Differs from both stored minutiae, so a set or insert that wrongly went through would show
    // in the final comparison.
    YFingerMinutia minutia = minutiaAt(5, 5);
    YInt32 count = 0;
    YFingerMinutiaNeighbor neighbor{};
    // The getter is given no array length, so the caller has to supply enough room.
    YFingerMinutiaNeighbor neighbors[16];
    // Wrapping the calls as functions without arguments lets one table hold functions of different
    // signatures.
    const struct {
        std::function<YResult()> call;
        const wchar_t* message;
        const wchar_t* param;
    } cases[] = {
        {[&] { return YFingerSubRecordGetMinutia(hSubRecord, -1, &minutia); }, L"index is less than zero", L"index"},
        {[&] { return YFingerSubRecordGetMinutia(hSubRecord, 2, &minutia); }, greaterOrEqualToCount, nullptr},
        {[&] { return YFingerSubRecordSetMinutia(hSubRecord, -1, &minutia); }, L"index is less than zero", L"index"},
        {[&] { return YFingerSubRecordSetMinutia(hSubRecord, 2, &minutia); }, greaterOrEqualToCount, nullptr},
        {[&] { return YFingerSubRecordInsertMinutia(hSubRecord, -1, &minutia); }, L"index is less than zero",
         L"index"},
        {[&] { return YFingerSubRecordInsertMinutia(hSubRecord, 3, &minutia); }, L"index is greater than YList.Count",
         nullptr},
        {[&] { return YFingerSubRecordRemoveMinutiaAt(hSubRecord, -1); }, L"index is less than zero", L"index"},
        {[&] { return YFingerSubRecordRemoveMinutiaAt(hSubRecord, 2); }, greaterOrEqualToCount, nullptr},
        {[&] { return YFingerSubRecordGetMinutiaNeighborCount(hSubRecord, -1, &count); },
         L"minutiaIndex is less than zero", L"minutiaIndex"},
        {[&] { return YFingerSubRecordGetMinutiaNeighborCount(hSubRecord, 2, &count); },
         L"minutiaIndex is greater than or equal to YList.Count", nullptr},
        {[&] { return YFingerSubRecordGetMinutiaNeighbor(hSubRecord, 5, 0, &neighbor); },
         L"minutiaIndex is greater than or equal to YList.Count", nullptr},
        {[&] { return YFingerSubRecordGetMinutiaNeighbors(hSubRecord, -3, neighbors); },
         L"minutiaIndex is less than zero", L"minutiaIndex"},
        // An entry outside the minutia's list: the default message.
        {[&] { return YFingerSubRecordGetMinutiaNeighbor(hSubRecord, 0, 0, &neighbor); }, L"Argument is out of range",
         nullptr},
        {[&] { return YFingerRecordGetMinutiaNeighbor(record.get(), 1, -1, &neighbor); }, L"Argument is out of range",
         nullptr},
        {[&] { return YFingerRecordGetMinutia(record.get(), 2, &minutia); }, greaterOrEqualToCount, nullptr},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_Y_ERROR(cases[i].call(), -12, cases[i].message, cases[i].param);
    }
    // The table includes set, insert and remove calls; after all of them the two minutiae must
    // still be there, in order.
    EXPECT_EQ(ytest::minutiaeOf(hSubRecord), (std::vector<YFingerMinutia>{minutiaAt(1, 1), minutiaAt(2, 2)}));
}

// Two kinds of bad handle are told apart: null gives -11, and a handle to an object of another
// type gives -10. The second half then uses a good handle and passes null for the data argument.
TEST(YFingerSubRecord, HandleAndOutArgumentChecks)
{
    FingerRecordHolder record = ytest::newSyntheticRecord(false);
    YInt32 value = 0;
    YFingerMinutia minutia = minutiaAt(1, 1);
    // The lambdas supply otherwise plausible arguments, so the handle is what each call is refused
    // for.
    const std::function<YResult(HYFingerSubRecord)> calls[] = {
        [&](HYFingerSubRecord h) { return YFingerSubRecordGetMinutiaCount(h, &value); },
        [&](HYFingerSubRecord h) { return YFingerSubRecordAddMinutia(h, &minutia); },
        [&](HYFingerSubRecord h) { return YFingerSubRecordClearMinutiae(h); },
        [&](HYFingerSubRecord h) { return YFingerSubRecordUpdate(h); },
        [&](HYFingerSubRecord h) { return YFingerSubRecordSortMinutiae(h, 5, nullptr); },
        [&](HYFingerSubRecord h) { return YFingerSubRecordTruncateMinutiae(h, 0); },
        [&](HYFingerSubRecord h) { return YFingerSubRecordGetMinutiaNeighborCount(h, 0, &value); },
    };
    for (const auto& call : calls) {
        EXPECT_Y_ERROR(call(nullptr), -11, L"hSubRecord is NULL", L"hSubRecord");
        // A record handle is a live object of the wrong type, which exercises the type check and
        // not just the null check.
        EXPECT_Y_ERROR(call(record.get()), -10, L"hSubRecord type is not the one that is expected", L"hSubRecord");
    }
    HYFingerSubRecord hSubRecord = subRecordHandle(record, yfsrSubRecord);
    // Updating a sub-record without minutiae is allowed.
    EXPECT_EQ(YFingerSubRecordUpdate(hSubRecord), 0);
    // Index 0 must exist for the calls below, or an index error could take the place of the null
    // error.
    ASSERT_EQ(YFingerSubRecordAddMinutia(hSubRecord, &minutia), 0);
    EXPECT_Y_ERROR(YFingerSubRecordGetMinutiaCount(hSubRecord, nullptr), -11, L"Argument is NULL");
    EXPECT_Y_ERROR(YFingerSubRecordGetMinutia(hSubRecord, 0, nullptr), -11, L"Argument is NULL");
    EXPECT_Y_ERROR(YFingerSubRecordGetMinutiae(hSubRecord, nullptr), -11, L"Argument is NULL");
    EXPECT_Y_ERROR(YFingerSubRecordSetMinutia(hSubRecord, 0, nullptr), -11, L"Argument is NULL");
    EXPECT_Y_ERROR(YFingerSubRecordInsertMinutia(hSubRecord, 0, nullptr), -11, L"Argument is NULL");
    // The new minutia has no neighbours, so entry 0 is out of range as well; expecting -11 and not
    // -12 fixes that the null check comes first.
    EXPECT_Y_ERROR(YFingerSubRecordGetMinutiaNeighbor(hSubRecord, 0, 0, nullptr), -11, L"Argument is NULL");
    EXPECT_Y_ERROR(YFingerSubRecordGetMinutiaNeighbors(hSubRecord, 0, nullptr), -11, L"Argument is NULL");
    EXPECT_Y_ERROR(YFingerRecordGetMinutiaCapacity(record.get(), nullptr), -11, L"Argument is NULL");
}

// Edits the list at the front, middle and end and checks after each group that the minutiae are in
// the expected order and that the neighbour list has the same length.
TEST(YFingerSubRecord, InsertAndRemoveKeepOneListPerMinutiaInOrder)
{
    FingerRecordHolder record = ytest::newSyntheticRecord(false);
    ASSERT_EQ(YFingerRecordSetMinutiaFormat(record.get(), ytest::allMinutiaFields), 0);
    const YFingerMinutia a = minutiaAt(1, 1), b = minutiaAt(2, 2), c = minutiaAt(3, 3), d = minutiaAt(4, 4);
    ASSERT_EQ(YFingerRecordAddMinutia(record.get(), &a), 0);
    ASSERT_EQ(YFingerRecordAddMinutia(record.get(), &d), 0);
    // The list goes from a, d to a, c, d, then a, b, c, d. The last insert uses index 4, equal to
    // the count, and so appends; it also shows that a duplicate of a is accepted.
    ASSERT_EQ(YFingerRecordInsertMinutia(record.get(), 1, &c), 0);
    ASSERT_EQ(YFingerRecordInsertMinutia(record.get(), 1, &b), 0);
    ASSERT_EQ(YFingerRecordInsertMinutia(record.get(), 4, &a), 0);
    HYFingerSubRecord hSubRecord = subRecordHandle(record, yfsrSubRecord);
    EXPECT_EQ(ytest::minutiaeOf(hSubRecord), (std::vector<YFingerMinutia>{a, b, c, d, a}));
    // A reference into the record, so the checks further down see the counts as they are after the
    // later removals and the clear.
    const YFingerSubRecord& fields = fingerRecordFields(record).subRecords[yfsrSubRecord];
    EXPECT_EQ(fields.MinutiaeNeighbors.Count, 5);
    for (YInt32 i = 0; i < 5; ++i) {
        const YFingerMinutiaNeighbors& list = Y_LIST_ITEMS(fields.MinutiaeNeighbors, YFingerMinutiaNeighbors)[i];
        // A minutia added or inserted without neighbours gets a list of count 0 whose entries are
        // all set to index -1 and ridge count 255, not zero, because 0 would be a valid index.
        EXPECT_EQ(list.count, 0);
        for (const YFingerMinutiaNeighbor& entry : list.entries) EXPECT_EQ(entry, (YFingerMinutiaNeighbor{-1, 255}));
    }

    // The second index refers to the list after the first removal: a, b, c, d, a becomes b, c, d,
    // a, and index 2 is then d.
    ASSERT_EQ(YFingerRecordRemoveMinutiaAt(record.get(), 0), 0);
    ASSERT_EQ(YFingerRecordRemoveMinutiaAt(record.get(), 2), 0);
    EXPECT_EQ(ytest::minutiaeOf(hSubRecord), (std::vector<YFingerMinutia>{b, c, a}));
    EXPECT_EQ(fields.MinutiaeNeighbors.Count, 3);

    // Position and angle both differ from the minutia being replaced, so a partial write would be
    // noticed.
    const YFingerMinutia moved = minutiaAt(9, 9, 200);
    ASSERT_EQ(YFingerRecordSetMinutia(record.get(), 2, &moved), 0);
    YFingerMinutia stored{};
    ASSERT_EQ(YFingerRecordGetMinutia(record.get(), 2, &stored), 0);
    EXPECT_EQ(stored, moved);

    ASSERT_EQ(YFingerRecordClearMinutiae(record.get()), 0);
    EXPECT_EQ(fields.Minutiae.Count, 0);
    EXPECT_EQ(fields.MinutiaeNeighbors.Count, 0);
}

// The capacity functions act on minutiae and neighbour lists at once, and a value below the
// current count is refused, not used to cut the list.
TEST(YFingerSubRecord, CapacitySetsBothListsAndChecksTheValue)
{
    FingerRecordHolder record = ytest::newSyntheticRecord(false);
    ytest::addMinutiae(subRecordHandle(record, yfsrSubRecord), ytest::syntheticMinutiae(4, 20, false));
    const YFingerSubRecord& fields = fingerRecordFields(record).subRecords[yfsrSubRecord];
    // Cases run in this order on one record, and capacity is what must hold after the call. The
    // two refused values therefore expect 20, left by the case before them; 20 is also the count,
    // the lowest value accepted here.
    const struct {
        YInt32 value;
        YResult result;
        const wchar_t* message;
        const wchar_t* param;
        YInt32 capacity;
    } cases[] = {
        {100, 0, nullptr, nullptr, 100},
        {20, 0, nullptr, nullptr, 20},
        {-1, -12, L"value is less than zero", L"value", 20},
        {19, -12, L"value is less than YList.Count", nullptr, 20},
    };
    for (const auto& c : cases) {
        if (c.result < 0) {
            EXPECT_Y_ERROR(YFingerRecordSetMinutiaCapacity(record.get(), c.value), c.result, c.message, c.param);
        } else {
            EXPECT_EQ(YFingerRecordSetMinutiaCapacity(record.get(), c.value), 0);
        }
        YInt32 capacity = 0;
        EXPECT_EQ(YFingerRecordGetMinutiaCapacity(record.get(), &capacity), 0);
        EXPECT_EQ(capacity, c.capacity) << c.value;
        // The getter reports one capacity, so the neighbour list's own is read from the fields.
        EXPECT_EQ(fields.MinutiaeNeighbors.Capacity, c.capacity) << c.value;
    }
    ASSERT_EQ(YFingerRecordClearMinutiae(record.get()), 0);
    // With the lists empty, 3 is accepted, but both end with room for 16: success does not promise
    // exactly the capacity asked for.
    ASSERT_EQ(YFingerRecordSetMinutiaCapacity(record.get(), 3), 0);
    EXPECT_EQ(fields.Minutiae.Capacity, 16);
    EXPECT_EQ(fields.MinutiaeNeighbors.Capacity, 16);
}

// Stored entries of a reusable record hold more than an index, and callers must get the index
// alone, with the unused marker -1 passed through intact.
TEST(YFingerSubRecord, NeighbourGettersHandOutPlainIndexes)
{
    FingerRecordHolder record = ytest::newSyntheticRecord(false, ytfReusable);
    HYFingerSubRecord hSubRecord = subRecordHandle(record, yfsrSubRecord);
    ytest::addMinutiae(hSubRecord, ytest::syntheticMinutiae(6, 5, false));
    // A reusable record's entries carry distance and direction in bits 16-31.
    fillLists(fingerRecordFields(record), yfsrSubRecord, yfrctVariableNeighborsWithIndexes, 0x7F2A0000);
    // Entry 1 of minutia 4 becomes an unused entry. In -1 all bits are set, so masking it to the
    // low 16 bits would turn it into 65535; the getter has to treat it separately.
    Y_LIST_ITEMS(fingerRecordFields(record).subRecords[0].MinutiaeNeighbors, YFingerMinutiaNeighbors)[4].entries[1] = {
        -1, 255};

    YInt32 count = 0;
    ASSERT_EQ(YFingerRecordGetMinutiaNeighborCount(record.get(), 3, &count), 0);
    EXPECT_EQ(count, 2);
    YFingerMinutiaNeighbor neighbor{};
    ASSERT_EQ(YFingerRecordGetMinutiaNeighbor(record.get(), 3, 1, &neighbor), 0);
    // Minutia 3 of 5 lists (3 + 2) % 5 = 0 with ridge count 4. The stored index is 0x7F2A0000, of
    // which 0 must be returned.
    EXPECT_EQ(neighbor, (YFingerMinutiaNeighbor{0, 4}));
    // Zeroed beforehand, so that an entry the getter leaves alone can be told from one written as
    // {-1, 255}.
    YFingerMinutiaNeighbor neighbors[16] = {};
    ASSERT_EQ(YFingerRecordGetMinutiaNeighbors(record.get(), 4, neighbors), 0);
    EXPECT_EQ(neighbors[0], (YFingerMinutiaNeighbor{0, 4}));
    EXPECT_EQ(neighbors[1], (YFingerMinutiaNeighbor{-1, 255}));
    EXPECT_EQ(neighbors[2], (YFingerMinutiaNeighbor{0, 0})); // only count entries are written

    // Cleared lists follow the record's kind.
    ASSERT_EQ(YFingerSubRecordClearMinutiae(hSubRecord), 0);
    EXPECT_EQ(fingerRecordFields(record).subRecords[0].neighborsType, yfrctVariableNeighborsWithIndexes);
    // With no minutiae left there is no list to fill, and the empty set counts as complete.
    EXPECT_TRUE(fingerRecordFields(record).subRecords[0].neighborsComplete);
}

} // namespace
