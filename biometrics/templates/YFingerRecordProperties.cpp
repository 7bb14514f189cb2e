// The finger record's fields: getters, and setters that keep the record's kind and
// its sub-records consistent.
#include "biometrics/templates/YFingerRecord.h"

#include "biometrics/templates/FingerRecordInternal.h"
#include "core/YCheck.h"

using namespace y::templates;

namespace {

// Clears the error record and checks the handle (and the out-argument), then reads.
template <typename Value, typename Read>
YResult getField(HYFingerRecord hRecord, Value* pValue, Read read)
{
    // The checks run in a fixed order, handle before out-argument, so with both wrong the handle
    // error is the one reported. *pValue is written only after both pass.
    YErrorClear();
    Y_CHECK_HANDLE(hRecord, YFingerRecordTypeDescriptor());
    if (pValue == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    *pValue = read(*fingerRecordOf(hRecord));
    return Y_OK;
}

// Clears the error record and checks the handle; a value that the record does not
// accept (accepted returns false) gives -12 and changes nothing.
template <typename Accepted, typename Write>
YResult setField(HYFingerRecord hRecord, Accepted accepted, Write write)
{
    YErrorClear();
    Y_CHECK_HANDLE(hRecord, YFingerRecordTypeDescriptor());
    YFingerRecord& record = *fingerRecordOf(hRecord);
    // The check gets the record as well as the value, because for several fields the permitted
    // values depend on the record's kind.
    if (!accepted(record)) return y::raise(Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    // write has no way to report a failure, so setters whose work can fail do not use this helper.
    write(record);
    return Y_OK;
}

// Gives every minutia of the sub-record the absent value of each field in cleared.
void clearMinutiaFields(YFingerSubRecord& subRecord, YInt32 cleared)
{
    YFingerMinutia* minutiae = minutiaeOf(subRecord);
    // Reaches only the minutiae in the decoded list. Those still in stored form are missed, which
    // is why the caller decodes first.
    for (YInt32 i = 0; i < subRecord.Minutiae.Count; ++i) {
        // The three tests are independent, so one pass handles any mix: with quality and g in
        // cleared, both are overwritten and curvature is kept.
        if ((cleared & yfmfQuality) != 0) minutiae[i].quality = YFINGERR_NO_MINUTIA_QUALITY;
        if ((cleared & yfmfCurvature) != 0) minutiae[i].curvature = YFINGERR_NO_MINUTIA_CURVATURE;
        if ((cleared & yfmfG) != 0) minutiae[i].g = YFINGERR_NO_MINUTIA_G;
    }
}

} // namespace

extern "C" {

YResult YFingerRecordGetWidth(HYFingerRecord hRecord, YUInt16* pValue)
{
    return getField(hRecord, pValue, [](const YFingerRecord& record) { return record.width; });
}

YResult YFingerRecordGetHeight(HYFingerRecord hRecord, YUInt16* pValue)
{
    return getField(hRecord, pValue, [](const YFingerRecord& record) { return record.height; });
}

YResult YFingerRecordGetHorzResolution(HYFingerRecord hRecord, YUInt16* pValue)
{
    return getField(hRecord, pValue, [](const YFingerRecord& record) { return record.horzResolution; });
}

YResult YFingerRecordGetVertResolution(HYFingerRecord hRecord, YUInt16* pValue)
{
    return getField(hRecord, pValue, [](const YFingerRecord& record) { return record.vertResolution; });
}

YResult YFingerRecordGetPosition(HYFingerRecord hRecord, YInt32* pValue)
{
    return getField(hRecord, pValue, [](const YFingerRecord& record) { return record.position; });
}

// The kind decides which positions are accepted, so the same value can pass on a finger record and
// fail on a palm record.
YResult YFingerRecordSetPosition(HYFingerRecord hRecord, YInt32 value)
{
    return setField(
        hRecord, [value](const YFingerRecord& record) { return positionFitsKind(isPalmRecord(record), value); },
        [value](YFingerRecord& record) { record.position = value; });
}

YResult YFingerRecordGetImpressionType(HYFingerRecord hRecord, YInt32* pValue)
{
    return getField(hRecord, pValue, [](const YFingerRecord& record) { return record.impressionType; });
}

// The new type must fit the kind the record has now. As the kind is itself held in the impression
// type, this rule stops a finger record from turning into a palm record, or the reverse, under a
// position and pattern class chosen for the other kind.
YResult YFingerRecordSetImpressionType(HYFingerRecord hRecord, YInt32 value)
{
    return setField(
        hRecord, [value](const YFingerRecord& record) { return impressionTypeFitsKind(isPalmRecord(record), value); },
        [value](YFingerRecord& record) { record.impressionType = value; });
}

YResult YFingerRecordGetPatternClass(HYFingerRecord hRecord, YInt32* pValue)
{
    return getField(hRecord, pValue, [](const YFingerRecord& record) { return record.patternClass; });
}

// Tested against the record's kind in the same way as the position; saving tests it again.
YResult YFingerRecordSetPatternClass(HYFingerRecord hRecord, YInt32 value)
{
    return setField(
        hRecord, [value](const YFingerRecord& record) { return patternClassFitsKind(isPalmRecord(record), value); },
        [value](YFingerRecord& record) { record.patternClass = value; });
}

YResult YFingerRecordGetQuality(HYFingerRecord hRecord, YByte* pValue)
{
    return getField(hRecord, pValue, [](const YFingerRecord& record) { return record.quality; });
}

// Every byte value is accepted, so only a bad handle makes this fail.
YResult YFingerRecordSetQuality(HYFingerRecord hRecord, YByte value)
{
    return setField(
        hRecord, [](const YFingerRecord&) { return true; }, [value](YFingerRecord& record) { record.quality = value; });
}

YResult YFingerRecordGetG(HYFingerRecord hRecord, YByte* pValue)
{
    return getField(hRecord, pValue, [](const YFingerRecord& record) { return record.g; });
}

YResult YFingerRecordSetG(HYFingerRecord hRecord, YByte value)
{
    return setField(
        hRecord, [](const YFingerRecord&) { return true; }, [value](YFingerRecord& record) { record.g = value; });
}

YResult YFingerRecordGetCbeffProductType(HYFingerRecord hRecord, YUInt16* pValue)
{
    return getField(hRecord, pValue, [](const YFingerRecord& record) { return record.cbeffProductType; });
}

// No product type is refused, but a change can cost the record its extra sub-records.
YResult YFingerRecordSetCbeffProductType(HYFingerRecord hRecord, YUInt16 value)
{
    return setField(
        hRecord, [](const YFingerRecord&) { return true; },
        [value](YFingerRecord& record) {
            record.cbeffProductType = value;
            // The flags are tested against the new product type. If they fit, the sub-records stay
            // as they are.
            if (subRecordFlagsAllowed(value, record.subRecordFlags)) return;
            // The extra sub-records this product type does not allow are dropped.
            record.subRecordFlags = 0;
            // The loop starts after the main sub-record, which is kept. All extra ones go
            // together, and setting the earlier product type again does not bring them back.
            for (int i = yfsrInvertedSubRecord; i < YFINGERR_SUB_RECORD_COUNT; ++i)
                resetSubRecord(record.subRecords[i], record.ridgeCountsType);
        });
}

YResult YFingerRecordGetRidgeCountsType(HYFingerRecord hRecord, YInt32* pValue)
{
    return getField(hRecord, pValue, [](const YFingerRecord& record) { return record.ridgeCountsType; });
}

// Does not go through setField: a wrong value gives Y_ERROR_ARGUMENT here, and bringing the
// sub-records to the new type can fail.
YResult YFingerRecordSetRidgeCountsType(HYFingerRecord hRecord, YInt32 value)
{
    YErrorClear();
    Y_CHECK_HANDLE(hRecord, YFingerRecordTypeDescriptor());
    if (!isRidgeCountsType(value)) return y::raise(Y_ERROR_ARGUMENT);
    YFingerRecord& record = *fingerRecordOf(hRecord);
    const YInt32 previous = record.ridgeCountsType;
    // Stored before the update below, because the sub-records are converted to the type that the
    // record holds at that moment.
    record.ridgeCountsType = value;
    // A reusable record brings each sub-record to the new type on its first use.
    if (record.reusable) return Y_OK;
    YResult result = updateAllSubRecords(record);
    // Sub-records already converted follow the record's type again on their next use.
    if (result < 0) record.ridgeCountsType = previous;
    // On failure the caller gets the update's own error, and the record's type is the previous one
    // again.
    return result;
}

YResult YFingerRecordGetMinutiaFormat(HYFingerRecord hRecord, YInt32* pValue)
{
    return getField(hRecord, pValue, [](const YFingerRecord& record) { return record.minutiaFormat; });
}

// Taking a field out of the format also wipes its values from the minutiae; putting it back later
// does not restore them.
YResult YFingerRecordSetMinutiaFormat(HYFingerRecord hRecord, YInt32 value)
{
    YErrorClear();
    Y_CHECK_HANDLE(hRecord, YFingerRecordTypeDescriptor());
    if (value < 0 || value > allMinutiaFormatBits) return y::raise(Y_ERROR_ARGUMENT);
    YFingerRecord& record = *fingerRecordOf(hRecord);
    // An unchanged format returns before the decoding below, so it costs nothing and cannot fail
    // there.
    if (value == record.minutiaFormat) return Y_OK;
    // Stored minutiae are decoded first, so that they lose the same fields as the
    // decoded ones.
    Y_RETURN_IF_FAILED(decodeAllSubRecords(record));
    // Only the fields in the old format and not in the new one. Going from quality and curvature
    // to curvature and g leaves just quality here. The added g is not filled in for the existing
    // minutiae.
    const YInt32 cleared = record.minutiaFormat & ~value;
    // Changed only once decoding has succeeded, so decoding runs under the old format and a
    // failure leaves that format in place.
    record.minutiaFormat = value;
    if (cleared != 0) {
        // Goes over the whole array without asking which sub-records are present; one with an
        // empty list passes through unchanged.
        for (YFingerSubRecord& subRecord : record.subRecords) clearMinutiaFields(subRecord, cleared);
    }
    return Y_OK;
}

} // extern "C"
