// The finger record object: creation, reset, freeing, cloning and the block-orientation
// storage.
#include "biometrics/templates/YFingerRecord.h"

#include "biometrics/templates/FingerRecordInternal.h"
#include "core/YCheck.h"

#include <cstdint>
#include <cstring>

using namespace y::templates;

namespace {

// Builds, empties, copies and frees finger and palm records. Creation makes an instance,
// initialises its lists, resets it and only then stores the caller's sizes and flags, because the
// reset overwrites the sizes. A clone runs through that same creation path and then has the
// source's fields, lists and grid copied in, so it starts from a known empty state. The impression
// type carries the finger or palm kind through a reset, and the grid's memory outlives a reset so
// that it can be used again. Functions that hand out a handle write it last, once nothing more can
// fail.
void freeFingerRecord(HYObject hRecord);

} // namespace

// The definition takes freeFingerRecord as an argument, which is why that function is declared
// ahead of its body.
Y_DEFINE_TYPE(YFingerRecord, YObjectTypeDescriptor, Y_FALSE, YFingerRecord, freeFingerRecord, 0, nullptr, nullptr)

namespace {

constexpr YByte noQuality = 255;
constexpr YByte noG = 255;
constexpr YInt32 firstPalmPosition = 20;

// The creation flags a record keeps.
constexpr YTemplateFlags keptCreationFlags = ytfAllowRefill | ytfReusable | ytfUnboundedCoordinates;

// Lets the free and reset loops treat the three singular-point lists alike. The index is not
// checked and must be 0, 1 or 2; a list added here also needs the bound 3 raised in both loops.
YList* singularPointLists(YFingerRecord& record, int index)
{
    YList* lists[] = {&record.Cores, &record.Deltas, &record.DoubleCores};
    return lists[index];
}

// Releases what the record owns before the instance itself, since the lists and the grid pointer
// live inside the instance. createFingerRecord also calls it when initLists stops midway, so it
// can meet lists that were not yet initialised.
void freeFingerRecord(HYObject hRecord)
{
    YFingerRecord* pRecord = fingerRecordOf(hRecord);
    for (YFingerSubRecord& subRecord : pRecord->subRecords) {
        YListFree(&subRecord.Minutiae);
        YListFree(&subRecord.MinutiaeNeighbors);
    }
    for (int i = 0; i < 3; ++i) YListFree(singularPointLists(*pRecord, i));
    YMemFree(pRecord->blockOrientations);
    YObjectFreeInstance(hRecord);
}

YResult initSubRecord(YFingerRecord& record, YFingerSubRecord& subRecord)
{
    subRecord.base.type = YFingerSubRecordTypeDescriptor();
    // The sub-record is embedded in the record, so this back pointer stays valid exactly as long
    // as the record does.
    subRecord.base.owner = &record.base;
    Y_RETURN_IF_FAILED(Y_LIST_INIT(subRecord.Minutiae, YFingerMinutia, Y_LIST_MIN_CAPACITY));
    return Y_LIST_INIT(subRecord.MinutiaeNeighbors, YFingerMinutiaNeighbors, Y_LIST_MIN_CAPACITY);
}

// Stops at the first failure and undoes nothing itself; createFingerRecord then frees the whole
// record.
YResult initLists(YFingerRecord& record)
{
    for (YFingerSubRecord& subRecord : record.subRecords) Y_RETURN_IF_FAILED(initSubRecord(record, subRecord));
    Y_RETURN_IF_FAILED(Y_LIST_INIT(record.Cores, YFingerCore, Y_LIST_MIN_CAPACITY));
    Y_RETURN_IF_FAILED(Y_LIST_INIT(record.Deltas, YFingerDelta, Y_LIST_MIN_CAPACITY));
    return Y_LIST_INIT(record.DoubleCores, YFingerDoubleCore, Y_LIST_MIN_CAPACITY);
}

// Expects sizes already checked for zero by the caller. On failure the half-built record is freed
// and *pHRecord is left untouched.
YResult createFingerRecord(bool isPalm, YUInt16 width, YUInt16 height, YUInt16 horzResolution, YUInt16 vertResolution,
                           YTemplateFlags flags, HYObject* pHRecord)
{
    HYObject hRecord = nullptr;
    Y_RETURN_IF_FAILED(YObjectCreateInstance(YFingerRecordTypeDescriptor(), &hRecord));
    YFingerRecord& record = *fingerRecordOf(hRecord);
    YResult result = initLists(record);
    if (result < 0) {
        freeFingerRecord(hRecord);
        return result;
    }
    // The impression type decides the kind that the reset keeps.
    if (isPalm) record.impressionType = YFINGERR_MIN_PALM_IMPRESSION_TYPE;
    // Must follow initLists, because it clears the lists, and precede the assignments below,
    // because it sets the four sizes to 1.
    resetFingerRecord(record);
    record.allowRefill = (flags & ytfAllowRefill) != 0 ? Y_TRUE : Y_FALSE;
    record.reusable = (flags & ytfReusable) != 0 ? Y_TRUE : Y_FALSE;
    record.unboundedCoordinates = (flags & ytfUnboundedCoordinates) != 0 ? Y_TRUE : Y_FALSE;
    record.width = width;
    record.height = height;
    record.horzResolution = horzResolution;
    record.vertResolution = vertResolution;
    *pHRecord = hRecord;
    return Y_OK;
}

// Turns the three stored booleans back into flags, so that a clone can go through
// createFingerRecord like a new record. A creation flag added there must be added here too, or
// clones lose it.
YTemplateFlags creationFlagsOf(const YFingerRecord& record)
{
    YTemplateFlags flags = 0;
    if (record.allowRefill) flags |= ytfAllowRefill;
    if (record.reusable) flags |= ytfReusable;
    if (record.unboundedCoordinates) flags |= ytfUnboundedCoordinates;
    return flags & keptCreationFlags;
}

// Appends copies of the source list's items.
YResult appendItems(YList& list, const YList& source, YSizeType elementSize)
{
    // An empty source returns before its Items pointer is handed to memcpy, where a null pointer
    // is not allowed even for zero bytes.
    if (source.Count == 0) return Y_OK;
    // Added in 64 bits, since two 32-bit counts can exceed Y_INT_MAX. A list of 10 items and a
    // source of 30 give 40, and the copy starts at item 10.
    const int64_t count = int64_t{list.Count} + source.Count;
    if (count > Y_INT_MAX) return y::raise(Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    Y_RETURN_IF_FAILED(YListEnsureCapacity(&list, elementSize, static_cast<YInt32>(count)));
    std::memcpy(static_cast<YByte*>(list.Items) + static_cast<size_t>(list.Count) * elementSize, source.Items,
                static_cast<size_t>(source.Count) * elementSize);
    // Raised only after the bytes are in place, so a failed growth leaves the count as it was.
    list.Count = static_cast<YInt32>(count);
    return Y_OK;
}

// Leaves the stored-minutiae fields alone: the source has been decoded by now, and the copy's
// reset already marked it decoded with null stored pointers.
YResult copySubRecord(const YFingerSubRecord& source, YFingerSubRecord& copy)
{
    Y_RETURN_IF_FAILED(appendItems(copy.Minutiae, source.Minutiae, sizeof(YFingerMinutia)));
    Y_RETURN_IF_FAILED(appendItems(copy.MinutiaeNeighbors, source.MinutiaeNeighbors, sizeof(YFingerMinutiaNeighbors)));
    copy.quality = source.quality;
    copy.neighborsComplete = source.neighborsComplete;
    copy.neighborsType = source.neighborsType;
    return Y_OK;
}

// Fills a new record with the source's fields, lists and grid.
YResult copyRecordContents(YFingerRecord& source, YFingerRecord& copy)
{
    copy.position = source.position;
    // Creation set only the kind's first type, 0 or 10; this brings over the exact one, such as 12
    // for a palm source created as 10.
    copy.impressionType = source.impressionType;
    copy.patternClass = source.patternClass;
    copy.quality = source.quality;
    copy.g = source.g;
    copy.cbeffProductType = source.cbeffProductType;
    copy.subRecordFlags = source.subRecordFlags;
    copy.ridgeCountsType = source.ridgeCountsType;
    copy.minutiaFormat = source.minutiaFormat;
    for (int i = 0; i < YFINGERR_SUB_RECORD_COUNT; ++i)
        Y_RETURN_IF_FAILED(copySubRecord(source.subRecords[i], copy.subRecords[i]));
    Y_RETURN_IF_FAILED(appendItems(copy.Cores, source.Cores, sizeof(YFingerCore)));
    Y_RETURN_IF_FAILED(appendItems(copy.Deltas, source.Deltas, sizeof(YFingerDelta)));
    Y_RETURN_IF_FAILED(appendItems(copy.DoubleCores, source.DoubleCores, sizeof(YFingerDoubleCore)));
    // Multiplied in 64 bits so that two large sides cannot overflow. A grid of 32 by 40 blocks
    // takes 1280 bytes.
    const int64_t gridBytes = int64_t{source.boWidth} * source.boHeight;
    if (gridBytes > 0 && source.blockOrientations != nullptr) {
        // Keeps the memcpy within the source's block when its sides disagree with its capacity. It
        // also makes the cast below lossless, as the capacity is a YUInt32.
        if (gridBytes > source.blockOrientationsCapacity) return y::raise(Y_ERROR_ARGUMENT);
        Y_RETURN_IF_FAILED(reserveBlockOrientations(copy, static_cast<YUInt32>(gridBytes)));
        std::memcpy(copy.blockOrientations, source.blockOrientations, static_cast<size_t>(gridBytes));
        // The sides are set only once the bytes are there; without a grid they stay 0 from the
        // reset.
        copy.boWidth = source.boWidth;
        copy.boHeight = source.boHeight;
    }
    return Y_OK;
}

} // namespace

namespace y::templates {

// Leaves the sub-record empty but decoded, with no pointer into a buffer from an earlier read. The
// lists are cleared rather than freed and remain usable.
void resetSubRecord(YFingerSubRecord& subRecord, YInt32 neighborsType)
{
    subRecord.decoded = Y_TRUE;
    subRecord.storedQualityByte = 0;
    subRecord.storedMinutiaCount = 0;
    subRecord.storedRidgeCountsSize = 0;
    subRecord.storedMinutiae = nullptr;
    subRecord.storedRidgeCounts = nullptr;
    subRecord.quality = noQuality;
    YListClear(&subRecord.Minutiae);
    subRecord.neighborsComplete = Y_TRUE;
    subRecord.neighborsType = neighborsType;
    YListClear(&subRecord.MinutiaeNeighbors);
}

// Keeps the kind, the three creation flags and the grid's memory with its capacity; the other
// record fields go back to their defaults.
void resetFingerRecord(YFingerRecord& record)
{
    // Has to be read before impressionType is overwritten, as the kind is derived from it. A palm
    // record of type 13 comes out as type 10, position 20.
    const bool palm = isPalmRecord(record);
    record.width = record.height = record.horzResolution = record.vertResolution = 1;
    record.position = palm ? firstPalmPosition : 0;
    record.impressionType = palm ? YFINGERR_MIN_PALM_IMPRESSION_TYPE : 0;
    record.patternClass = 0;
    record.quality = noQuality;
    record.g = noG;
    record.cbeffProductType = 0;
    record.subRecordFlags = 0;
    record.ridgeCountsType = yfrctNone;
    record.minutiaFormat = 0;
    record.readContext = YFingerRecordReadContext{};
    for (YFingerSubRecord& subRecord : record.subRecords) resetSubRecord(subRecord, yfrctNone);
    for (int i = 0; i < 3; ++i) YListClear(singularPointLists(record, i));
    // Zero sides alone mean that there is no grid; the block stays allocated for
    // reserveBlockOrientations to reuse.
    record.boWidth = record.boHeight = 0;
}

// Makes room only: old grid bytes are not carried into a new block and the sides are not touched,
// so the caller fills the grid and sets boWidth and boHeight. With 1280 bytes reserved, a request
// for 1000 keeps the block and one for 2000 replaces it.
YResult reserveBlockOrientations(YFingerRecord& record, YUInt32 bytes)
{
    if (bytes <= record.blockOrientationsCapacity && record.blockOrientations != nullptr) return Y_OK;
    void* block = nullptr;
    Y_RETURN_IF_FAILED(YMemAlloc(bytes, &block));
    // Freed only after the new allocation succeeded, so a failure leaves the old block and its
    // capacity in step.
    YMemFree(record.blockOrientations);
    record.blockOrientations = static_cast<YByte*>(block);
    record.blockOrientationsCapacity = bytes;
    return Y_OK;
}

} // namespace y::templates

extern "C" {

YResult YFingerRecordCreate(YUInt16 width, YUInt16 height, YUInt16 horzResolution, YUInt16 vertResolution,
                            YTemplateFlags flags, HYFingerRecord* pHRecord)
{
    return YFingerRecordCreateEx(Y_FALSE, width, height, horzResolution, vertResolution, flags, pHRecord);
}

YResult YFingerRecordCreateEx(YBool isPalm, YUInt16 width, YUInt16 height, YUInt16 horzResolution,
                              YUInt16 vertResolution, YTemplateFlags flags, HYFingerRecord* pHRecord)
{
    YErrorClear();
    if (pHRecord == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    *pHRecord = nullptr;
    // A record's sizes are never 0, so zeros are refused here, before anything is allocated.
    if (width == 0 || height == 0 || horzResolution == 0 || vertResolution == 0) return y::raise(Y_ERROR_ARGUMENT);
    return createFingerRecord(isPalm != Y_FALSE, width, height, horzResolution, vertResolution, flags, pHRecord);
}

YResult YFingerRecordClone(HYFingerRecord hRecord, HYFingerRecord* pHClonedRecord)
{
    YErrorClear();
    Y_CHECK_HANDLE(hRecord, YFingerRecordTypeDescriptor());
    if (pHClonedRecord == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    *pHClonedRecord = nullptr;
    YFingerRecord& source = *fingerRecordOf(hRecord);
    // Works on the source itself: minutiae still waiting in a caller's buffer are decoded now, so
    // the clone does not depend on that buffer.
    Y_RETURN_IF_FAILED(updateAllSubRecords(source));

    HYObject hClone = nullptr;
    Y_RETURN_IF_FAILED(createFingerRecord(isPalmRecord(source), source.width, source.height, source.horzResolution,
                                          source.vertResolution, creationFlagsOf(source), &hClone));
    YResult result = copyRecordContents(source, *fingerRecordOf(hClone));
    if (result < 0) {
        YObjectFree(hClone);
        return result;
    }
    *pHClonedRecord = hClone;
    return Y_OK;
}

YResult YFingerRecordReadInfoDispose(YFingerRecordReadInfo*)
{
    return Y_OK; // a record read info owns nothing
}

} // extern "C"
