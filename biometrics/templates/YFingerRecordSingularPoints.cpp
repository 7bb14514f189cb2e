// The record's singular points: cores, deltas and double cores. The three families
// share one set of list routines; each element kind says which list it lives in,
// its limit and its value check.
#include "biometrics/templates/YFingerRecord.h"

#include "biometrics/templates/FingerRecordInternal.h"
#include "core/YCheck.h"

#include <cstring>

using namespace y::templates;

namespace {

// Declared without a body, so using the list routines with a type that has no specialization fails
// to compile.
template <typename Point>
struct PointKind;

// The list is returned by reference, so the shared routines change the record's own cores and not
// a copy.
template <>
struct PointKind<YFingerCore> {
    static YList& list(YFingerRecord& record) { return record.Cores; }
    static YInt32 limit(const FingerRecordLimits& limits) { return limits.cores; }
    // True leaves the reporting of a bad index on removal to Y_LIST_REMOVE_AT; removePointAt does
    // no test of its own then.
    static constexpr bool indexMessages = true;
};

template <>
struct PointKind<YFingerDelta> {
    static YList& list(YFingerRecord& record) { return record.Deltas; }
    static YInt32 limit(const FingerRecordLimits& limits) { return limits.deltas; }
    static constexpr bool indexMessages = true;
};

// Differs from the other two kinds in more than its list and limit: indexMessages is false, which
// makes removePointAt test the index itself.
template <>
struct PointKind<YFingerDoubleCore> {
    static YList& list(YFingerRecord& record) { return record.DoubleCores; }
    static YInt32 limit(const FingerRecordLimits& limits) { return limits.doubleCores; }
    // Removing a double core reports an index outside the list with the default
    // message only.
    static constexpr bool indexMessages = false;
};

// Clears the error record and checks the handle; gives the record.
YResult openRecord(HYFingerRecord hRecord, YFingerRecord** ppRecord)
{
    // *ppRecord is written only when the handle passes, so callers must return on failure before
    // using the pointer.
    YErrorClear();
    Y_CHECK_HANDLE(hRecord, YFingerRecordTypeDescriptor());
    *ppRecord = fingerRecordOf(hRecord);
    return Y_OK;
}

template <typename Point>
YList* pointsOf(YFingerRecord* pRecord)
{
    return &PointKind<Point>::list(*pRecord);
}

// The element's checks (-10): coordinates within the record's rule, angles in -1..255.
template <typename Point>
YResult checkPoint(const YFingerRecord& record, const Point* pValue)
{
    // The record is passed along because the coordinate rule depends on it, so a point is judged
    // against the record that is to hold it.
    if (!singularPointValid(record, *pValue)) return y::raise(Y_ERROR_ARGUMENT);
    return Y_OK;
}

// Point does not appear among the parameters, so callers have to name it, as in
// getCount<YFingerCore>.
template <typename Point>
YResult getCount(HYFingerRecord hRecord, YInt32* pValue)
{
    YFingerRecord* pRecord = nullptr;
    Y_RETURN_IF_FAILED(openRecord(hRecord, &pRecord));
    if (pValue == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    *pValue = pointsOf<Point>(pRecord)->Count;
    return Y_OK;
}

// Here Point follows from pValue, so the public functions need not name it and the pointer type
// alone selects the list.
template <typename Point>
YResult getPoint(HYFingerRecord hRecord, YInt32 index, Point* pValue)
{
    YFingerRecord* pRecord = nullptr;
    Y_RETURN_IF_FAILED(openRecord(hRecord, &pRecord));
    if (pValue == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    // The index is not tested here; the list macro does that and its result is returned.
    return Y_LIST_GET(*pointsOf<Point>(pRecord), Point, index, pValue);
}

// Replaces an existing element, so the count and the kind's limit play no part. The value is
// checked before the index, and with both wrong the value's error is reported.
template <typename Point>
YResult setPoint(HYFingerRecord hRecord, YInt32 index, const Point* pValue)
{
    YFingerRecord* pRecord = nullptr;
    Y_RETURN_IF_FAILED(openRecord(hRecord, &pRecord));
    if (pValue == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    Y_RETURN_IF_FAILED(checkPoint(*pRecord, pValue));
    YList& points = *pointsOf<Point>(pRecord);
    // The element read into current is never used. The read is there for its index check, without
    // which the plain assignment below could write outside the list.
    Point current{};
    Y_RETURN_IF_FAILED(Y_LIST_GET(points, Point, index, &current)); // the index check
    Y_LIST_ITEMS(points, Point)[index] = *pValue;
    return Y_OK;
}

// Copies the whole list in order. With no array length to check against, the caller must provide
// room for Count elements.
template <typename Point>
YResult getPoints(HYFingerRecord hRecord, Point* arValues)
{
    YFingerRecord* pRecord = nullptr;
    Y_RETURN_IF_FAILED(openRecord(hRecord, &pRecord));
    if (arValues == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    const YList& points = *pointsOf<Point>(pRecord);
    // The size is in bytes: a list of 3 points copies 3 * sizeof(Point). A raw byte copy like this
    // requires the point types to stay trivially copyable.
    std::memcpy(arValues, points.Items, static_cast<size_t>(points.Count) * sizeof(Point));
    return Y_OK;
}

template <typename Point>
YResult getCapacity(HYFingerRecord hRecord, YInt32* pValue)
{
    YFingerRecord* pRecord = nullptr;
    Y_RETURN_IF_FAILED(openRecord(hRecord, &pRecord));
    if (pValue == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    *pValue = pointsOf<Point>(pRecord)->Capacity;
    return Y_OK;
}

// The value is not compared with the kind's limit. That limit is applied to the count, when a
// point is inserted.
template <typename Point>
YResult setCapacity(HYFingerRecord hRecord, YInt32 value)
{
    YFingerRecord* pRecord = nullptr;
    Y_RETURN_IF_FAILED(openRecord(hRecord, &pRecord));
    return YListSetCapacity(pointsOf<Point>(pRecord), sizeof(Point), value);
}

// The one place where the lists grow, since addPoint comes through here too. A point must pass its
// value check before the limit is looked at.
template <typename Point>
YResult insertPoint(HYFingerRecord hRecord, YInt32 index, const Point* pValue)
{
    YFingerRecord* pRecord = nullptr;
    Y_RETURN_IF_FAILED(openRecord(hRecord, &pRecord));
    if (pValue == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    Y_RETURN_IF_FAILED(checkPoint(*pRecord, pValue));
    YList& points = *pointsOf<Point>(pRecord);
    // Tested before the insertion, so the list can reach the limit but not pass it: with a limit
    // of 4, a list of 3 takes one more and a list of 4 is refused, whatever the index.
    if (points.Count >= PointKind<Point>::limit(limitsOf(*pRecord))) return y::raise(Y_ERROR_INVALID_OPERATION);
    return Y_LIST_INSERT(points, Point, index, pValue);
}

// Opens the record only to learn the count, then inserts at that index: with 2 points in the list
// the new one goes to index 2. The null, value and limit checks all come from insertPoint.
template <typename Point>
YResult addPoint(HYFingerRecord hRecord, const Point* pValue)
{
    YFingerRecord* pRecord = nullptr;
    Y_RETURN_IF_FAILED(openRecord(hRecord, &pRecord));
    return insertPoint(hRecord, pointsOf<Point>(pRecord)->Count, pValue);
}

template <typename Point>
YResult removePointAt(HYFingerRecord hRecord, YInt32 index)
{
    YFingerRecord* pRecord = nullptr;
    Y_RETURN_IF_FAILED(openRecord(hRecord, &pRecord));
    YList& points = *pointsOf<Point>(pRecord);
    // For removal an index equal to Count is already outside, although insertPoint uses that same
    // index to append. For cores and deltas the first operand is false and the macro reports the
    // bad index.
    if (!PointKind<Point>::indexMessages && (index < 0 || index >= points.Count))
        return y::raise(Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    return Y_LIST_REMOVE_AT(points, Point, index);
}

// Works on one family only; the other two lists of the record are not touched.
template <typename Point>
YResult clearPoints(HYFingerRecord hRecord)
{
    YFingerRecord* pRecord = nullptr;
    Y_RETURN_IF_FAILED(openRecord(hRecord, &pRecord));
    YListClear(pointsOf<Point>(pRecord));
    return Y_OK;
}

} // namespace

extern "C" {

YResult YFingerRecordGetCoreCount(HYFingerRecord hRecord, YInt32* pValue)
{
    return getCount<YFingerCore>(hRecord, pValue);
}

YResult YFingerRecordGetCore(HYFingerRecord hRecord, YInt32 index, YFingerCore* pValue)
{
    return getPoint(hRecord, index, pValue);
}

// Fails with Y_ERROR_ARGUMENT when the core does not suit the record, and the stored core then
// stays as it was.
YResult YFingerRecordSetCore(HYFingerRecord hRecord, YInt32 index, const YFingerCore* pValue)
{
    return setPoint(hRecord, index, pValue);
}

// Room for YFingerRecordGetCoreCount elements is the caller's duty.
YResult YFingerRecordGetCores(HYFingerRecord hRecord, YFingerCore* arValues)
{
    return getPoints(hRecord, arValues);
}

YResult YFingerRecordGetCoreCapacity(HYFingerRecord hRecord, YInt32* pValue)
{
    return getCapacity<YFingerCore>(hRecord, pValue);
}

// Counted in cores, not in bytes; the element size is supplied by the shared routine.
YResult YFingerRecordSetCoreCapacity(HYFingerRecord hRecord, YInt32 value)
{
    return setCapacity<YFingerCore>(hRecord, value);
}

// Gives Y_ERROR_INVALID_OPERATION once the record holds as many cores as its kind allows.
YResult YFingerRecordAddCore(HYFingerRecord hRecord, const YFingerCore* pValue)
{
    return addPoint(hRecord, pValue);
}

YResult YFingerRecordInsertCore(HYFingerRecord hRecord, YInt32 index, const YFingerCore* pValue)
{
    return insertPoint(hRecord, index, pValue);
}

// The type is named because a bare index does not say which of the three lists is meant.
YResult YFingerRecordRemoveCoreAt(HYFingerRecord hRecord, YInt32 index)
{
    return removePointAt<YFingerCore>(hRecord, index);
}

YResult YFingerRecordClearCores(HYFingerRecord hRecord)
{
    return clearPoints<YFingerCore>(hRecord);
}

YResult YFingerRecordGetDeltaCount(HYFingerRecord hRecord, YInt32* pValue)
{
    return getCount<YFingerDelta>(hRecord, pValue);
}

YResult YFingerRecordGetDelta(HYFingerRecord hRecord, YInt32 index, YFingerDelta* pValue)
{
    return getPoint(hRecord, index, pValue);
}

YResult YFingerRecordSetDelta(HYFingerRecord hRecord, YInt32 index, const YFingerDelta* pValue)
{
    return setPoint(hRecord, index, pValue);
}

// The array needs room for YFingerRecordGetDeltaCount elements.
YResult YFingerRecordGetDeltas(HYFingerRecord hRecord, YFingerDelta* arValues)
{
    return getPoints(hRecord, arValues);
}

YResult YFingerRecordGetDeltaCapacity(HYFingerRecord hRecord, YInt32* pValue)
{
    return getCapacity<YFingerDelta>(hRecord, pValue);
}

YResult YFingerRecordSetDeltaCapacity(HYFingerRecord hRecord, YInt32 value)
{
    return setCapacity<YFingerDelta>(hRecord, value);
}

// Deltas are counted against their own limit, so a full list of cores does not stand in the way.
YResult YFingerRecordAddDelta(HYFingerRecord hRecord, const YFingerDelta* pValue)
{
    return addPoint(hRecord, pValue);
}

YResult YFingerRecordInsertDelta(HYFingerRecord hRecord, YInt32 index, const YFingerDelta* pValue)
{
    return insertPoint(hRecord, index, pValue);
}

// A bad index is reported by the list macro, as it is for cores.
YResult YFingerRecordRemoveDeltaAt(HYFingerRecord hRecord, YInt32 index)
{
    return removePointAt<YFingerDelta>(hRecord, index);
}

YResult YFingerRecordClearDeltas(HYFingerRecord hRecord)
{
    return clearPoints<YFingerDelta>(hRecord);
}

YResult YFingerRecordGetDoubleCoreCount(HYFingerRecord hRecord, YInt32* pValue)
{
    return getCount<YFingerDoubleCore>(hRecord, pValue);
}

YResult YFingerRecordGetDoubleCore(HYFingerRecord hRecord, YInt32 index, YFingerDoubleCore* pValue)
{
    return getPoint(hRecord, index, pValue);
}

YResult YFingerRecordSetDoubleCore(HYFingerRecord hRecord, YInt32 index, const YFingerDoubleCore* pValue)
{
    return setPoint(hRecord, index, pValue);
}

// The array needs room for YFingerRecordGetDoubleCoreCount elements.
YResult YFingerRecordGetDoubleCores(HYFingerRecord hRecord, YFingerDoubleCore* arValues)
{
    return getPoints(hRecord, arValues);
}

YResult YFingerRecordGetDoubleCoreCapacity(HYFingerRecord hRecord, YInt32* pValue)
{
    return getCapacity<YFingerDoubleCore>(hRecord, pValue);
}

YResult YFingerRecordSetDoubleCoreCapacity(HYFingerRecord hRecord, YInt32 value)
{
    return setCapacity<YFingerDoubleCore>(hRecord, value);
}

// Double cores have a list and a limit of their own and do not count as cores.
YResult YFingerRecordAddDoubleCore(HYFingerRecord hRecord, const YFingerDoubleCore* pValue)
{
    return addPoint(hRecord, pValue);
}

// An index equal to the present count appends, which is how the add function above works.
YResult YFingerRecordInsertDoubleCore(HYFingerRecord hRecord, YInt32 index, const YFingerDoubleCore* pValue)
{
    return insertPoint(hRecord, index, pValue);
}

// The one removal in which a bad index is caught before the list macro, giving a plain
// Y_ERROR_ARGUMENT_OUT_OF_RANGE.
YResult YFingerRecordRemoveDoubleCoreAt(HYFingerRecord hRecord, YInt32 index)
{
    return removePointAt<YFingerDoubleCore>(hRecord, index);
}

// Leaves the single cores in place; they are cleared by YFingerRecordClearCores.
YResult YFingerRecordClearDoubleCores(HYFingerRecord hRecord)
{
    return clearPoints<YFingerDoubleCore>(hRecord);
}

} // extern "C"
