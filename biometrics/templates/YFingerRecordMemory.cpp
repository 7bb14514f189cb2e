// Reading and saving finger records: the dispatch over the saved versions and the
// public functions over the caller's buffers.
#include "biometrics/templates/YFingerRecord.h"

#include "biometrics/templates/FingerBlockOrientations.h"
#include "biometrics/templates/FingerRecordFormats.h"
#include "biometrics/templates/FingerRecordV1.h"
#include "biometrics/templates/FingerRecordV2.h"
#include "biometrics/templates/FingerRecordV3.h"
#include "biometrics/templates/TemplateBytes.h"
#include "core/YCheck.h"

using namespace y::templates;

namespace {

// The kind of record is told from the first bytes, and hasMagic is given no size, so this floor
// has to be tested before it is called.
constexpr YSizeType shortestRecord = 3;

// Picks the reader from the bytes alone; flags and pReadInfo are only handed on. Data without the
// magic goes to the V1 reader, and data with it goes by the major version taken from the fourth
// byte.
YResult readAnyVersion(YFingerRecord& record, const YByte* buffer, YSizeType bufferSize, YTemplateFlags flags,
                       bool refill, YFingerRecordReadInfo* pReadInfo)
{
    if (bufferSize < shortestRecord) return y::raise(Y_ERROR_END_OF_STREAM);
    // Having no magic is what marks V1, so bytes of some unrelated kind also land in the V1
    // reader, and rejecting them is left to it.
    if (!hasMagic(buffer, fingerRecordMagic))
        return readFingerRecordV1(record, buffer, bufferSize, flags, refill, pReadInfo);
    // A second, separate floor: three bytes are enough to look for the magic, but the version sits
    // in buffer[3], the fourth byte, and signed records have a minimum size of their own.
    if (bufferSize < signedFingerRecordMinSize) return y::raise(Y_ERROR_END_OF_STREAM);
    switch (majorVersionOf(buffer[3])) {
    case 2:
        return readFingerRecordV2(record, buffer, bufferSize, flags, refill, pReadInfo);
    case 3:
        // The V3 reader takes no refill argument, so refill makes a difference for V1 and V2 data
        // only.
        return readFingerRecordV3(record, buffer, bufferSize, flags, pReadInfo);
    default:
        return y::raise(Y_ERROR_FORMAT, L"Invalid YFingerRecord major version");
    }
}

// What a saved record requires of the record beyond its kind's own rules, which the
// setters keep but direct writes to the fields may break.
bool consistentForSaving(const YFingerRecord& record)
{
    // The kind is worked out once and the three kind-dependent fields are tested against it. One
    // failing clause makes the whole record unfit for saving.
    const bool palm = isPalmRecord(record);
    return impressionTypeFitsKind(palm, record.impressionType) && positionFitsKind(palm, record.position) &&
           patternClassFitsKind(palm, record.patternClass) &&
           subRecordFlagsAllowed(record.cbeffProductType, record.subRecordFlags) && record.minutiaFormat >= 0 &&
           record.minutiaFormat <= allMinutiaFormatBits && isRidgeCountsType(record.ridgeCountsType);
}

// The two steps of saving in one version. The plan filled by measure is what write works from, so
// both pointers must belong to the same version.
struct VersionWriter {
    YResult (*measure)(const YFingerRecord&, YTemplateFlags, FingerSavePlan*);
    YResult (*write)(const YFingerRecord&, const FingerSavePlan&, YByte*, YUInt64*);
};

// Chooses the version to save in; *pWriter is set only on success.
YResult writerFor(const YFingerRecord& record, YTemplateFlags flags, VersionWriter* pWriter)
{
    YInt32 version = YTF_VERSION_OF(flags);
    // Version 0 means the caller named none. A finger record then goes to V2 and a palm record to
    // V3, since V2 is refused for palms. YFingerRecordGetMaxSize repeats this default, and the two
    // have to stay in step.
    if (version == 0) version = isPalmRecord(record) ? 3 : 2;
    switch (version) {
    case 2:
        // Reached by a palm record only when the caller asked for version 2 outright, because the
        // default above picks 3 for it.
        if (isPalmRecord(record))
            return y::raise(Y_ERROR_INVALID_OPERATION, L"Can not save palmprint YFingerRecord in V2 format");
        *pWriter = {measureFingerRecordV2, writeFingerRecordV2};
        return Y_OK;
    case 3:
        *pWriter = {measureFingerRecordV3, writeFingerRecordV3};
        return Y_OK;
    default:
        return y::raise(Y_ERROR_ARGUMENT, L"flags specifies unknown version", L"flags");
    }
}

// A count outside 0 .. limit.
bool outside(YInt32 value, YInt32 limit) { return value < 0 || value > limit; }

} // namespace

namespace y::templates {

// Shared by creation and refilling. The old content is gone as soon as this is entered, so callers
// must do their refusals before the call.
YResult readFingerRecord(YFingerRecord& record, const YByte* buffer, YSizeType bufferSize, YTemplateFlags flags,
                         bool refill, YFingerRecordReadInfo* pReadInfo)
{
    // A failed read leaves the record reset with the kind it had, whatever kind the
    // bytes announced.
    const YInt32 kind = isPalmRecord(record) ? YFINGERR_MIN_PALM_IMPRESSION_TYPE : 0;
    // The kind is noted before this reset and before the reader can change impressionType, which
    // is where the kind is held.
    resetFingerRecord(record);
    YResult result = readAnyVersion(record, buffer, bufferSize, flags, refill, pReadInfo);
    // The kind is written back first and the reset runs after it. Only palm or finger survives a
    // failed read, not the exact impression type the record had before.
    if (result < 0) {
        record.impressionType = kind;
        resetFingerRecord(record);
    }
    return result;
}

// Saves in a fixed order: check the fields, update the sub-records, choose the version, measure,
// then write. A null buffer stops after measuring and gives the size. *pSize is set only on
// success.
YResult saveFingerRecord(YFingerRecord& record, YByte* buffer, YSizeType bufferSize, YTemplateFlags flags,
                         YSizeType* pSize)
{
    if (!consistentForSaving(record)) return raise(Y_ERROR_ARGUMENT);
    // Measuring must see sub-records that are up to date, so this comes first. It works on the
    // record itself, which means that even a size query may change its inner state or fail here.
    Y_RETURN_IF_FAILED(updateAllSubRecords(record));
    VersionWriter writer{};
    Y_RETURN_IF_FAILED(writerFor(record, flags, &writer));
    FingerSavePlan plan{};
    Y_RETURN_IF_FAILED(writer.measure(record, flags, &plan));
    // Tested before the casts to YSizeType below, which would cut off the high part of a larger
    // size.
    if (plan.size > Y_SIZE_TYPE_MAX) return raise(Y_ERROR_OVERFLOW);
    // A size query has passed the same checks and the same measuring as a real save, so its answer
    // fits a later save of the unchanged record with the same flags.
    if (buffer == nullptr) {
        *pSize = static_cast<YSizeType>(plan.size);
        return Y_OK;
    }
    // A larger buffer is fine. With a planned size of 500, a bufferSize of 499 fails here, while
    // 600 succeeds and *pSize becomes 500.
    if (bufferSize < plan.size) return raise(Y_ERROR_ARGUMENT);
    YUInt64 written = 0;
    Y_RETURN_IF_FAILED(writer.write(record, plan, buffer, &written));
    // The bytes written must match the measured size exactly. On a mismatch the buffer has already
    // been written to, but *pSize is left alone.
    if (written != plan.size) return raise(Y_ERROR_FAILED);
    *pSize = static_cast<YSizeType>(plan.size);
    return Y_OK;
}

} // namespace y::templates

extern "C" {

// Makes a new record and fills it through readFingerRecord. On success the caller owns the handle.
YResult YFingerRecordCreateFromMemory(const void* pBuffer, YSizeType bufferSize, YTemplateFlags flags,
                                      YFingerRecordReadInfo* pReadInfo, HYFingerRecord* pHRecord)
{
    YErrorClear();
    // Cleared before the argument checks, so that a caller who passed a place for the handle finds
    // null there after a failure.
    if (pHRecord != nullptr) *pHRecord = nullptr;
    if (pBuffer == nullptr || pHRecord == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    HYFingerRecord hRecord = nullptr;
    Y_RETURN_IF_FAILED(YFingerRecordCreate(1, 1, 1, 1, flags, &hRecord));
    YResult result = readFingerRecord(*fingerRecordOf(hRecord), static_cast<const YByte*>(pBuffer), bufferSize, flags,
                                      false, pReadInfo);
    // Until the read succeeds the new record belongs to this function, so it is freed here and the
    // caller never sees a half-read one.
    if (result < 0) {
        YObjectFree(hRecord);
        return result;
    }
    *pHRecord = hRecord;
    return Y_OK;
}

// Reads into a record that already exists. A failed read does not bring back the earlier content,
// since readFingerRecord resets the record before it reads.
YResult YFingerRecordReadFromMemory(HYFingerRecord hRecord, const void* pBuffer, YSizeType bufferSize,
                                    YTemplateFlags flags, YFingerRecordReadInfo* pReadInfo)
{
    Y_CHECK_HANDLE(hRecord, YFingerRecordTypeDescriptor());
    if (pBuffer == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    YFingerRecord& record = *fingerRecordOf(hRecord);
    // Either flag is enough to permit the read. The refusal comes before the reset, so a refused
    // record keeps its content.
    if (!record.allowRefill && !record.reusable) return y::raise(Y_ERROR_INVALID_OPERATION);
    return readFingerRecord(record, static_cast<const YByte*>(pBuffer), bufferSize, flags, true, pReadInfo);
}

// Checks the bytes by really reading them, with flags 0, into a temporary record. It therefore
// costs a full read, and the error is the one that creation would give.
YResult YFingerRecordCheck(const void* pBuffer, YSizeType bufferSize)
{
    YErrorClear();
    HYFingerRecord hRecord = nullptr;
    Y_RETURN_IF_FAILED(YFingerRecordCreateFromMemory(pBuffer, bufferSize, 0, nullptr, &hRecord));
    YObjectFree(hRecord);
    return Y_OK;
}

YResult YFingerRecordSaveToMemory(HYFingerRecord hRecord, void* pBuffer, YSizeType bufferSize, YTemplateFlags flags,
                                  YSizeType* pSize)
{
    YErrorClear();
    Y_CHECK_HANDLE(hRecord, YFingerRecordTypeDescriptor());
    Y_CHECK_NOT_NULL(pSize);
    // A null buffer asks for the size and must come with bufferSize 0; null with any other size is
    // taken as a mistake by the caller.
    if (pBuffer == nullptr && bufferSize != 0) return y::raiseNull(L"pBuffer");
    return saveFingerRecord(*fingerRecordOf(hRecord), static_cast<YByte*>(pBuffer), bufferSize, flags, pSize);
}

// Uses the null buffer and zero size route of saving, so it fails wherever a save would fail
// before writing, for example on a palm record with version 2.
YResult YFingerRecordGetSize(HYFingerRecord hRecord, YTemplateFlags flags, YSizeType* pSize)
{
    return YFingerRecordSaveToMemory(hRecord, nullptr, 0, flags, pSize);
}

// Computes a size limit from counts alone, without a record. The counts are held to the limits of
// the chosen kind.
YResult YFingerRecordGetMaxSize(YInt32 version, YBool isPalm, YInt32 minutiaFormat, YInt32 minutiaCount,
                                YInt32 ridgeCountsType, YInt32 coreCount, YInt32 deltaCount, YInt32 doubleCoreCount,
                                YInt32 boWidth, YInt32 boHeight, YSizeType* pSize)
{
    YErrorClear();
    const bool palm = isPalm != Y_FALSE;
    const FingerRecordLimits& limits = limitsOfKind(palm);
    if (minutiaFormat < 0 || minutiaFormat > allMinutiaFormatBits) return y::raise(Y_ERROR_ARGUMENT);
    // The limits are inclusive: a count equal to its limit passes, one more or a negative one
    // fails.
    if (outside(minutiaCount, limits.minutiae) || outside(coreCount, limits.cores) ||
        outside(deltaCount, limits.deltas) || outside(doubleCoreCount, limits.doubleCores)) {
        return y::raise(Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    }
    if (!isRidgeCountsType(ridgeCountsType)) return y::raise(Y_ERROR_ARGUMENT);
    if (pSize == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    if (version == 0) version = palm ? 3 : 2;
    YUInt64 size = 0;
    if (version == 2) {
        // Matches writerFor, which does not save palm records in V2.
        if (palm) return y::raiseInvalid(L"isPalm");
        if (outside(boWidth, maxBlockGridSide) || outside(boHeight, maxBlockGridSide))
            return y::raise(Y_ERROR_ARGUMENT_OUT_OF_RANGE);
        size = maxFingerRecordSizeV2(minutiaFormat, minutiaCount, ridgeCountsType, coreCount, deltaCount,
                                     doubleCoreCount, boWidth, boHeight);
    } else if (version == 3) {
        // The block grid enters only the V2 size, so for V3 a nonzero side is refused instead of
        // being ignored. minutiaFormat is range-checked above for both versions, but it does not
        // enter the V3 size.
        if (boWidth != 0) return y::raiseInvalid(L"boWidth");
        if (boHeight != 0) return y::raiseInvalid(L"boHeight");
        size = maxFingerRecordSizeV3(palm, minutiaCount, ridgeCountsType, coreCount, deltaCount, doubleCoreCount);
    } else {
        return y::raiseInvalid(L"version");
    }
    if (size > Y_SIZE_TYPE_MAX) return y::raise(Y_ERROR_OVERFLOW);
    *pSize = static_cast<YSizeType>(size);
    return Y_OK;
}

} // extern "C"
