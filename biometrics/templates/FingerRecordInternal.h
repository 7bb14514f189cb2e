// Pieces of the finger record shared by its object functions, its sub-record
// functions and its readers and writers.
#pragma once

#include "biometrics/templates/YFingerRecord.h"
#include "core/YMemory.h"
#include "core/YObjectInternal.h"

namespace y::templates {

inline YFingerRecord* fingerRecordOf(HYObject hRecord) { return instanceOf<YFingerRecord>(hRecord); }
inline YFingerSubRecord* fingerSubRecordOf(HYObject hSubRecord) { return instanceOf<YFingerSubRecord>(hSubRecord); }
// A sub-record's owner word points to the record that holds it.
inline YFingerRecord& recordOfSubRecord(const YFingerSubRecord& subRecord)
{
    return *fingerRecordOf(subRecord.base.owner);
}
inline HYFingerSubRecord handleOfSubRecord(YFingerSubRecord& subRecord) { return &subRecord.base; }

inline bool isPalmRecord(const YFingerRecord& record)
{
    return record.impressionType >= YFINGERR_MIN_PALM_IMPRESSION_TYPE;
}

// What differs between finger and palm records.
struct FingerRecordLimits {
    YInt32 minutiae;
    YInt32 cores;
    YInt32 deltas;
    YInt32 doubleCores;
    YInt32 coordinate;
};

const FingerRecordLimits& limitsOfKind(bool palm);
inline const FingerRecordLimits& limitsOf(const YFingerRecord& record) { return limitsOfKind(isPalmRecord(record)); }

inline YFingerMinutia* minutiaeOf(const YFingerSubRecord& subRecord)
{
    return static_cast<YFingerMinutia*>(subRecord.Minutiae.Items);
}

inline YFingerMinutiaNeighbors* neighborListsOf(const YFingerSubRecord& subRecord)
{
    return static_cast<YFingerMinutiaNeighbors*>(subRecord.MinutiaeNeighbors.Items);
}

// A neighbour entry's index word: -1 for none; in a reusable record bits 16-31 also
// hold the distance and direction, which the public getters leave out.
constexpr YInt32 noNeighbor = -1;
constexpr YByte unknownRidgeCount = 255;
constexpr YInt32 neighborIndexMask = 0xFFFF;

inline YInt32 plainNeighborIndex(YInt32 indexWord)
{
    YInt32 index = indexWord & neighborIndexMask;
    return index == neighborIndexMask ? noNeighbor : index;
}

// A list with no neighbours: count 0, every entry index -1 and ridge count 255.
YFingerMinutiaNeighbors emptyNeighborList();

constexpr YInt32 allMinutiaFormatBits = yfmfQuality | yfmfCurvature | yfmfG;
// The one minutia type above Bifurcation; a valid type, which version 2 does not store.
constexpr YInt32 maxMinutiaType = 3;

// The minutia format less the fields that ytfSkipQualities, ytfSkipCurvatures and
// ytfSkipGs drop.
YInt32 formatWithoutSkippedFields(YInt32 minutiaFormat, YTemplateFlags flags);

// The coordinate rule of the record's kind (and image, for a bounded finger record).
bool pointInsideRecord(const YFingerRecord& record, YInt32 x, YInt32 y);

// The values a finger (palm false) or palm record accepts for its position (0-10 or
// 20-36), impression type (0-9 or 10-15) and pattern class (0-12 or 15, or 0).
bool positionFitsKind(bool palm, YInt32 position);
bool impressionTypeFitsKind(bool palm, YInt32 impressionType);
bool patternClassFitsKind(bool palm, YInt32 patternClass);
// One of the six ridge-counts types.
bool isRidgeCountsType(YInt32 value);

// The value checks of elements stored in a record: coordinates within the record's
// rule; a minutia's type 0-3 and quality at most 100; every singular-point angle in
// -1..255.
bool minutiaValid(const YFingerRecord& record, const YFingerMinutia& minutia);
bool singularPointValid(const YFingerRecord& record, const YFingerCore& core);
bool singularPointValid(const YFingerRecord& record, const YFingerDelta& delta);
bool singularPointValid(const YFingerRecord& record, const YFingerDoubleCore& doubleCore);

// The largest coordinate whose (c * resolution + 250) / 500 lies below size: what the
// readers keep as maxX and maxY.
YInt32 largestInsideCoordinate(YUInt16 size, YUInt16 resolution);

// Whether the high byte of the CBEFF product type allows these sub-record flags.
bool subRecordFlagsAllowed(YUInt16 cbeffProductType, YInt32 subRecordFlags);

// Sub-record i (0-5) is present: the main one always, the others by subRecordFlags.
inline bool subRecordPresent(const YFingerRecord& record, int index)
{
    return index == yfsrSubRecord || (record.subRecordFlags & (1 << (index - 1))) != 0;
}

// Empties a sub-record (its lists keep their storage); its lists then follow
// neighborsType.
void resetSubRecord(YFingerSubRecord& subRecord, YInt32 neighborsType);

// The state of a new record, kept by its kind: sizes 1, defaults, empty lists and no
// block orientations (their storage is kept for reuse).
void resetFingerRecord(YFingerRecord& record);

// Makes the block-orientation storage hold at least bytes bytes; a refill of a
// record whose storage is smaller grows it. The contents are not kept.
YResult reserveBlockOrientations(YFingerRecord& record, YUInt32 bytes);

// Lazy decoding: decodes a sub-record that still holds stored minutiae, then brings
// its neighbour lists to the record's ridge-counts type.
YResult updateSubRecord(YFingerRecord& record, YFingerSubRecord& subRecord);
// The same on all six sub-records, in order, stopping at the first failure.
YResult updateAllSubRecords(YFingerRecord& record);
// Decodes every sub-record that still holds stored minutiae, without touching the
// neighbour lists.
YResult decodeAllSubRecords(YFingerRecord& record);

// The prologue of every sub-record function: clears the calling thread's error record
// and checks the handle ("hSubRecord is NULL", "hSubRecord type is not the one that is
// expected").
YResult openSubRecord(HYFingerSubRecord hSubRecord, YFingerSubRecord** ppSubRecord);

// Argument checks shared by the sub-record functions and the record functions that
// run them over every present sub-record: -10 for an order that is not one of the
// twelve, -12 for a count outside 0 .. the kind's minutia limit or a quality
// threshold above 100.
YResult checkSortOrder(YUInt32 order);
YResult checkMaxMinutiaCount(const YFingerRecord& record, YInt32 maxCount);
YResult checkQualityTruncation(const YFingerRecord& record, YByte threshold, YInt32 maxCount);

// Removes the minutiae whose newIndexOf entry is -1 (newIndexOf holds the former
// count of entries, 0 for a minutia that stays, and receives the survivors' new
// indexes); the survivors keep their order and their lists, with references
// renumbered and references to removed minutiae emptied.
YResult removeMinutiaSet(YFingerRecord& record, YFingerSubRecord& subRecord, YInt32* newIndexOf);

// Scratch memory of count elements from the core allocator, freed on scope exit.
template <typename T>
class ScratchArray {
public:
    ScratchArray() = default;
    ScratchArray(const ScratchArray&) = delete;
    ScratchArray& operator=(const ScratchArray&) = delete;
    ~ScratchArray() { YMemFree(block_); }

    YResult allocate(YInt32 count)
    {
        void* block = nullptr;
        YResult result = YMemAlloc(static_cast<YSizeType>(count) * sizeof(T), &block);
        if (result >= 0) {
            YMemFree(block_);
            block_ = block;
        }
        return result;
    }
    T* data() const { return static_cast<T*>(block_); }
    T& operator[](YInt32 index) const { return data()[index]; }

private:
    void* block_ = nullptr;
};

} // namespace y::templates
