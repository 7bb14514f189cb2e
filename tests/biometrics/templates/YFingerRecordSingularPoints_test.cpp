/*
 * Runs one set of list checks over the cores, deltas and double cores of a finger record. A Family
 * bundles the C functions of one kind of point with a generator and some bad values, and the
 * templates checkLimits and checkListFunctions call the record only through it. A new kind of
 * point needs just another Family and a line in the two tests that use them. The checks cover the
 * number of points a record takes, the order in which arguments are tested, the error texts and
 * the growth of the lists.
 */
#include "biometrics/templates/YFingerRecord.h"

#include "support/error_assertions.h"
#include "synthetic_minutiae.h"

#include <vector>

namespace {

using ytest::FingerRecordHolder;

constexpr const wchar_t* invalidOperation = L"Attempted to execute operation that is not valid for the object";

// The functions of one singular-point family, so that one set of tests serves all three.
template <typename Point>
struct Family {
    const char* name;
    YResult (*getCount)(HYFingerRecord, YInt32*);
    YResult (*get)(HYFingerRecord, YInt32, Point*);
    YResult (*set)(HYFingerRecord, YInt32, const Point*);
    YResult (*getAll)(HYFingerRecord, Point*);
    YResult (*getCapacity)(HYFingerRecord, YInt32*);
    YResult (*setCapacity)(HYFingerRecord, YInt32);
    YResult (*add)(HYFingerRecord, const Point*);
    YResult (*insert)(HYFingerRecord, YInt32, const Point*);
    YResult (*removeAt)(HYFingerRecord, YInt32);
    YResult (*clear)(HYFingerRecord);
    // Takes a seed, the number of points and whether they are for a palm.
    std::vector<Point> (*make)(uint64_t, int, bool);
    std::vector<Point> refused; // values refused by a 500 x 500 finger record; the first by a palm too
    // True when removeAt reports a bad index with the list's own message; false when it gives only
    // the general out-of-range text.
    bool removeNamesIndex;
};

// The refused values are an angle of -2, an x of 500, a y of 500 and an angle of 256, each one
// step outside what a 500 x 500 finger record takes.
const Family<YFingerCore> cores{
    "cores", YFingerRecordGetCoreCount, YFingerRecordGetCore, YFingerRecordSetCore, YFingerRecordGetCores,
    YFingerRecordGetCoreCapacity, YFingerRecordSetCoreCapacity, YFingerRecordAddCore, YFingerRecordInsertCore,
    YFingerRecordRemoveCoreAt, YFingerRecordClearCores, ytest::syntheticCores,
    {{0, 0, -2}, {500, 0, 0}, {0, 500, 0}, {0, 0, 256}}, true};

// A delta has three angles, and the refused values put a bad number in each of them in turn,
// besides one bad x.
const Family<YFingerDelta> deltas{
    "deltas", YFingerRecordGetDeltaCount, YFingerRecordGetDelta, YFingerRecordSetDelta, YFingerRecordGetDeltas,
    YFingerRecordGetDeltaCapacity, YFingerRecordSetDeltaCapacity, YFingerRecordAddDelta, YFingerRecordInsertDelta,
    YFingerRecordRemoveDeltaAt, YFingerRecordClearDeltas, ytest::syntheticDeltas,
    {{0, 0, 256, 0, 0}, {500, 0, 0, 0, 0}, {0, 0, 0, -2, 0}, {0, 0, 0, 0, 1000}}, true};

// A double core has no angle, so its first refused value must be a coordinate that even a palm
// rejects.
const Family<YFingerDoubleCore> doubleCores{
    "double cores", YFingerRecordGetDoubleCoreCount, YFingerRecordGetDoubleCore, YFingerRecordSetDoubleCore,
    YFingerRecordGetDoubleCores, YFingerRecordGetDoubleCoreCapacity, YFingerRecordSetDoubleCoreCapacity,
    YFingerRecordAddDoubleCore, YFingerRecordInsertDoubleCore, YFingerRecordRemoveDoubleCoreAt,
    YFingerRecordClearDoubleCores, ytest::syntheticDoubleCores, {{0, 65535}, {500, 0}}, false};

template <typename Point>
std::vector<Point> pointsOf(const Family<Point>& family, const FingerRecordHolder& record)
{
    YInt32 count = 0;
    EXPECT_EQ(family.getCount(record.get(), &count), 0);
    std::vector<Point> points(static_cast<size_t>(count));
    // The data pointer of an empty vector may be null, and getAll refuses a null output with -11,
    // so an empty list is not read.
    if (count > 0) {
        EXPECT_EQ(family.getAll(record.get(), points.data()), 0);
    }
    return points;
}

// Fills a record up to its limit, 15 points for a finger and 255 for a palm, then checks that one
// more is refused with -7 by both add and insert and that the stored points stay as they were.
template <typename Point>
void checkLimits(const Family<Point>& family)
{
    SCOPED_TRACE(family.name);
    for (bool palm : {false, true}) {
        SCOPED_TRACE(palm ? "palm" : "finger");
        const int limit = palm ? 255 : 15;
        FingerRecordHolder record = ytest::newSyntheticRecord(palm);
        // One point more than the limit is made, so points.back() is a valid value that is never
        // stored. Its refusal can only come from the limit.
        const std::vector<Point> points = family.make(palm ? 41 : 42, limit + 1, palm);
        for (int i = 0; i < limit; ++i) ASSERT_EQ(family.add(record.get(), &points[static_cast<size_t>(i)]), 0);
        EXPECT_Y_ERROR(family.add(record.get(), &points.back()), -7, invalidOperation);
        EXPECT_Y_ERROR(family.insert(record.get(), 0, &points.back()), -7, invalidOperation);
        // The value is checked before the limit, the limit before the index.
        EXPECT_Y_ERROR(family.insert(record.get(), 0, &family.refused[0]), -10, L"Invalid argument");
        EXPECT_Y_ERROR(family.insert(record.get(), -1, &points.back()), -7, invalidOperation);
        EXPECT_EQ(pointsOf(family, record), std::vector<Point>(points.begin(), points.begin() + limit));
        YInt32 capacity = 0;
        EXPECT_EQ(family.getCapacity(record.get(), &capacity), 0);
        // Fifteen points fit in the 16 places a list starts with. For 255 the list has to grow,
        // and it ends at 256, as doubling from 16 gives.
        EXPECT_EQ(capacity, palm ? 256 : 16);
    }
}

// Works through one short list on a finger record, then repeats the calls with bad values, bad
// indexes and null pointers. The steps depend on each other: the index limits used for the errors
// rely on the three points left by the edits before them.
template <typename Point>
void checkListFunctions(const Family<Point>& family)
{
    SCOPED_TRACE(family.name);
    FingerRecordHolder record = ytest::newSyntheticRecord(false);
    const std::vector<Point> points = family.make(5, 4, false);
    ASSERT_EQ(family.add(record.get(), &points[0]), 0);
    ASSERT_EQ(family.add(record.get(), &points[2]), 0);
    ASSERT_EQ(family.insert(record.get(), 1, &points[1]), 0);
    ASSERT_EQ(family.insert(record.get(), 0, &points[3]), 0);
    // Adding 0 and 2 gives 0, 2; inserting 1 at index 1 gives 0, 1, 2; inserting 3 at the front
    // gives 3, 0, 1, 2.
    EXPECT_EQ(pointsOf(family, record), (std::vector<Point>{points[3], points[0], points[1], points[2]}));
    ASSERT_EQ(family.set(record.get(), 0, &points[2]), 0);
    Point point{};
    ASSERT_EQ(family.get(record.get(), 0, &point), 0);
    EXPECT_TRUE(point == points[2]);
    ASSERT_EQ(family.removeAt(record.get(), 1), 0);
    // The set turned the list into 2, 0, 1, 2, and removing index 1 took out point 0.
    EXPECT_EQ(pointsOf(family, record), (std::vector<Point>{points[2], points[1], points[2]}));

    for (const Point& refused : family.refused) {
        EXPECT_Y_ERROR(family.add(record.get(), &refused), -10, L"Invalid argument");
        EXPECT_Y_ERROR(family.set(record.get(), 7, &refused), -10, L"Invalid argument"); // before the index
    }
    EXPECT_Y_ERROR(family.get(record.get(), -1, &point), -12, L"index is less than zero", L"index");
    EXPECT_Y_ERROR(family.get(record.get(), 3, &point), -12, L"index is greater than or equal to YList.Count");
    EXPECT_Y_ERROR(family.set(record.get(), -1, &points[0]), -12, L"index is less than zero", L"index");
    EXPECT_Y_ERROR(family.set(record.get(), 3, &points[0]), -12, L"index is greater than or equal to YList.Count");
    EXPECT_Y_ERROR(family.insert(record.get(), -1, &points[0]), -12, L"index is less than zero", L"index");
    // Insert has a wider range than get or set: with three points, index 3 means the end, so 4 is
    // the first index refused.
    EXPECT_Y_ERROR(family.insert(record.get(), 4, &points[0]), -12, L"index is greater than YList.Count");
    if (family.removeNamesIndex) {
        EXPECT_Y_ERROR(family.removeAt(record.get(), -1), -12, L"index is less than zero", L"index");
        EXPECT_Y_ERROR(family.removeAt(record.get(), 3), -12, L"index is greater than or equal to YList.Count");
    } else {
        EXPECT_Y_ERROR(family.removeAt(record.get(), -1), -12, L"Argument is out of range");
        EXPECT_Y_ERROR(family.removeAt(record.get(), 3), -12, L"Argument is out of range");
    }
    EXPECT_Y_ERROR(family.get(record.get(), 0, nullptr), -11, L"Argument is NULL");
    EXPECT_Y_ERROR(family.set(record.get(), 0, nullptr), -11, L"Argument is NULL");
    EXPECT_Y_ERROR(family.add(record.get(), nullptr), -11, L"Argument is NULL");
    EXPECT_Y_ERROR(family.getAll(record.get(), nullptr), -11, L"Argument is NULL");
    // Both arguments are null and the error names hRecord, so the handle is checked before the
    // output.
    EXPECT_Y_ERROR(family.getCount(nullptr, nullptr), -11, L"hRecord is NULL", L"hRecord");
    // None of the refused calls above may have changed the list.
    EXPECT_EQ(pointsOf(family, record), (std::vector<Point>{points[2], points[1], points[2]}));

    YInt32 capacity = 0;
    EXPECT_Y_ERROR(family.setCapacity(record.get(), -1), -12, L"value is less than zero", L"value");
    // Three points are stored, so a capacity of 2 would cut one off and is refused.
    EXPECT_Y_ERROR(family.setCapacity(record.get(), 2), -12, L"value is less than YList.Count");
    ASSERT_EQ(family.setCapacity(record.get(), 40), 0);
    EXPECT_EQ(family.getCapacity(record.get(), &capacity), 0);
    EXPECT_EQ(capacity, 40);
    ASSERT_EQ(family.clear(record.get()), 0);
    EXPECT_TRUE(pointsOf(family, record).empty());
    ASSERT_EQ(family.setCapacity(record.get(), 0), 0);
    EXPECT_EQ(family.getCapacity(record.get(), &capacity), 0);
    // A capacity of 0 is accepted once the list is empty, but the list then reports 16, its
    // starting size, while 40 was taken as given.
    EXPECT_EQ(capacity, 16);
}

TEST(YFingerRecordSingularPoints, LimitsOfFingersAndPalms)
{
    checkLimits(cores);
    checkLimits(deltas);
    checkLimits(doubleCores);
}

TEST(YFingerRecordSingularPoints, ListFunctionsAndTheirChecks)
{
    checkListFunctions(cores);
    checkListFunctions(deltas);
    checkListFunctions(doubleCores);
}

TEST(YFingerRecordSingularPoints, AnglesRangeFromMinusOneTo255)
{
    FingerRecordHolder record = ytest::newSyntheticRecord(false);
    // 499 is the last coordinate inside a 500 x 500 image, and 255 is the highest angle.
    const YFingerCore core{499, 499, 255};
    const YFingerDelta delta{0, 0, -1, 255, 0};
    EXPECT_EQ(YFingerRecordAddCore(record.get(), &core), 0);
    EXPECT_EQ(YFingerRecordAddDelta(record.get(), &delta), 0);
    YFingerDelta stored{};
    ASSERT_EQ(YFingerRecordGetDelta(record.get(), 0, &stored), 0);
    // The angle of -1 must come back as -1, not as 255 or 0.
    EXPECT_EQ(stored, delta);
}

} // namespace
