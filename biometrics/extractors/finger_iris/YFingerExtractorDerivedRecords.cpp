// Light and small records derived from a record of the normal extractor: the light
// sub-records' minutiae become the main (and inverted) sub-records of a compact record
// that keeps the source's fields and singular points.
#include "biometrics/extractors/finger_iris/FingerExtractorInternal.h"
#include "biometrics/extractors/finger_iris/finger/Generalization.h"
#include "biometrics/templates/FingerRecordInternal.h"
#include "core/YCheck.h"
#include "core/YList.h"

#include <memory>

namespace {

// CBEFF product types: the normal extractor's records and its light records.
constexpr YUInt16 normalExtractorProduct = 256;
constexpr YUInt16 lightExtractorProduct = 512;
constexpr YInt32 allSubRecords = yfsrfInvertedSubRecord | yfsrfExtraSubRecord | yfsrfExtraInvertedSubRecord |
                                 yfsrfLightSubRecord | yfsrfLightInvertedSubRecord;

struct ObjectFree {
    void operator()(YObject* h) const { YObjectFree(h); }
};
using RecordHolder = std::unique_ptr<YObject, ObjectFree>;

// A lazily read record still holds some minutiae in its bytes: decode them and bring
// the neighbour lists to the record's ridge-counts type before they are copied.
YResult bringUpToDate(YFingerRecord& source, std::initializer_list<YInt32> kinds)
{
    for (YInt32 kind : kinds)
        Y_RETURN_IF_FAILED(YFingerSubRecordUpdate(y::templates::handleOfSubRecord(source.subRecords[kind])));
    return Y_OK;
}

// The new record: the source's kind, size and resolutions, and the fields both
// derivations keep.
YResult createLike(const YFingerRecord& source, RecordHolder& made)
{
    HYFingerRecord hRecord = nullptr;
    Y_RETURN_IF_FAILED(y::finger::CreateRecordWithHeaderOf(source, &hRecord));
    made.reset(hRecord);
    return Y_OK;
}

// Appends the source sub-record's quality and minutiae to the target; with neighbours,
// its neighbour lists too (as plain indexes: the new record is not a reusable one),
// otherwise empty lists, so that the two lists keep one entry per minutia.
YResult copySubRecord(const YFingerSubRecord& from, bool withNeighbors, YInt32 neighborsType, YFingerSubRecord& to)
{
    to.quality = from.quality;
    const YFingerMinutia* minutiae = y::templates::minutiaeOf(from);
    const YFingerMinutiaNeighbors* lists = y::templates::neighborListsOf(from);
    const YFingerMinutiaNeighbors empty = y::templates::emptyNeighborList();
    const YInt32 count = from.Minutiae.Count;
    Y_RETURN_IF_FAILED(Y_LIST_ENSURE_CAPACITY(to.Minutiae, YFingerMinutia, to.Minutiae.Count + count));
    Y_RETURN_IF_FAILED(
        Y_LIST_ENSURE_CAPACITY(to.MinutiaeNeighbors, YFingerMinutiaNeighbors, to.MinutiaeNeighbors.Count + count));
    for (YInt32 i = 0; i < count; ++i) {
        YFingerMinutiaNeighbors list = empty;
        if (withNeighbors && i < from.MinutiaeNeighbors.Count) {
            list = lists[i];
            for (YFingerMinutiaNeighbor& entry : list.entries) entry.index = y::templates::plainNeighborIndex(entry.index);
        }
        Y_RETURN_IF_FAILED(Y_LIST_ADD(to.Minutiae, YFingerMinutia, &minutiae[i]));
        Y_RETURN_IF_FAILED(Y_LIST_ADD(to.MinutiaeNeighbors, YFingerMinutiaNeighbors, &list));
    }
    to.neighborsComplete = Y_TRUE;
    to.neighborsType = withNeighbors ? neighborsType : yfrctNone;
    return Y_OK;
}

YResult makeLightRecord(YFingerRecord& source, bool withoutInverted, bool withRidgeCounts, RecordHolder& made)
{
    Y_RETURN_IF_FAILED(bringUpToDate(source, {yfsrLightSubRecord, yfsrLightInvertedSubRecord}));
    Y_RETURN_IF_FAILED(createLike(source, made));
    YFingerRecord& out = *y::templates::fingerRecordOf(made.get());
    out.cbeffProductType = lightExtractorProduct;
    out.subRecordFlags = withoutInverted ? 0 : yfsrfInvertedSubRecord;
    if (withRidgeCounts) out.ridgeCountsType = source.ridgeCountsType;
    Y_RETURN_IF_FAILED(copySubRecord(source.subRecords[yfsrLightSubRecord], withRidgeCounts, out.ridgeCountsType,
                                     out.subRecords[yfsrSubRecord]));
    if (!withoutInverted)
        Y_RETURN_IF_FAILED(copySubRecord(source.subRecords[yfsrLightInvertedSubRecord], withRidgeCounts,
                                         out.ridgeCountsType, out.subRecords[yfsrInvertedSubRecord]));
    return y::finger::CopySingularPoints(source, out);
}

YResult makeSmallRecord(YFingerRecord& source, RecordHolder& made)
{
    Y_RETURN_IF_FAILED(bringUpToDate(source, {yfsrLightSubRecord}));
    Y_RETURN_IF_FAILED(createLike(source, made));
    YFingerRecord& out = *y::templates::fingerRecordOf(made.get());
    out.cbeffProductType = source.cbeffProductType;
    out.subRecordFlags = 0;
    out.ridgeCountsType = source.ridgeCountsType;
    Y_RETURN_IF_FAILED(
        copySubRecord(source.subRecords[yfsrLightSubRecord], true, out.ridgeCountsType, out.subRecords[yfsrSubRecord]));
    return y::finger::CopySingularPoints(source, out);
}

} // namespace

extern "C" {

YResult YFingerExtractorCreateLightRecord(HYFingerRecord hRecord, YBool withoutInverted, YBool withRidgeCounts,
                                          HYFingerRecord* pHLightRecord)
{
    YErrorClear();
    Y_CHECK_HANDLE(hRecord, YFingerRecordTypeDescriptor());
    YFingerRecord& source = *y::templates::fingerRecordOf(hRecord);
    if (source.cbeffProductType != normalExtractorProduct)
        return y::raise(Y_ERROR_ARGUMENT, L"The specified hRecord is not generated with non-light extractor");
    if (source.subRecordFlags != allSubRecords)
        return y::raise(Y_ERROR_ARGUMENT, L"The specified hRecord is not large");
    Y_CHECK_NOT_NULL(pHLightRecord);
    *pHLightRecord = nullptr;
    RecordHolder made;
    Y_RETURN_IF_FAILED(makeLightRecord(source, withoutInverted != Y_FALSE, withRidgeCounts != Y_FALSE, made));
    *pHLightRecord = made.release();
    return Y_OK;
}

YResult YFingerExtractorCreateSmallRecord(HYFingerRecord hRecord, HYFingerRecord* pHSmallRecord)
{
    YErrorClear();
    Y_CHECK_HANDLE(hRecord, YFingerRecordTypeDescriptor());
    Y_CHECK_NOT_NULL(pHSmallRecord);
    *pHSmallRecord = nullptr;
    RecordHolder made;
    Y_RETURN_IF_FAILED(makeSmallRecord(*y::templates::fingerRecordOf(hRecord), made));
    *pHSmallRecord = made.release();
    return Y_OK;
}

} // extern "C"
