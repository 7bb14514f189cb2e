// What the version-2 and version-3 readers share: taking the record's fields and the
// read context from a saved header, keeping a sub-record's stored minutiae for
// decoding, and the steps of decoding them.
#pragma once

#include "biometrics/templates/FingerNeighborCoding.h"
#include "biometrics/templates/TemplateBytes.h"
#include "core/YCheck.h"

namespace y::templates {

// The record-level fields of a saved header.
struct StoredRecordFields {
    YUInt16 width;
    YUInt16 height;
    YUInt16 horzResolution;
    YUInt16 vertResolution;
    YInt32 position;
    YInt32 impressionType; // 10 or more: a palm record
    YInt32 patternClass;
    YByte quality;
    YByte g;
    YUInt16 cbeffProductType;
    YInt32 subRecordFlags;
};

// Checks the fields (-13: a size or resolution of 0, an impression type above 15, a
// position or pattern class outside the kind's ranges, sub-record flags the CBEFF
// product type does not allow) and stores them, with maxX and maxY in the read
// context. The record takes the kind of the impression type.
YResult takeStoredFields(YFingerRecord& record, const StoredRecordFields& fields);

// Fills the rest of the read context from the stored minutia format and ridge-counts
// type and the read flags, and gives the record its minutia format (the stored bits
// 1, 2 and 4 less those the flags drop).
void takeStoredFormat(YFingerRecord& record, YByte major, YByte minor, YByte storedFormat, YInt32 storedRidgeCountsType,
                      YTemplateFlags flags);

// The ridge-counts type a stored type stands for: an unknown type is read as 0.
inline YInt32 knownRidgeCountsType(YInt32 storedType) { return isRidgeCountsType(storedType) ? storedType : 0; }

// Bytes a stored minutia takes at least: 4 and one per optional field the stored
// format announces.
YByte expectedMinutiaSize(YByte storedFormat);

// Marks a kept sub-record as holding stored minutiae: quality, count and where its
// minutiae and ridge counts lie in the buffer. decodeNow decodes them at once.
YResult keepStoredSubRecord(YFingerRecord& record, YFingerSubRecord& subRecord, YByte quality, YUInt16 count,
                            const YByte* minutiae, YUInt32 ridgeCountsSize, const YByte* ridgeCounts, bool decodeNow);

// Whether a stored point lies where a reader accepts it: within maxX and maxY unless
// the record has unbounded coordinates, and at most 2047 in a finger record.
bool storedPointAccepted(const YFingerRecord& record, YInt32 x, YInt32 y);

// Decodes a sub-record's stored minutiae: decodeMinutiae(minutiae) fills the count
// minutiae of a list that has room for them (-13 for a stored value it refuses); then
// the fields the reader drops take their absent values and the stored ridge counts
// are decoded with the coding (FingerNeighborCoding.h). On failure the sub-record is
// left empty and undecoded.
template <typename DecodeMinutiae>
YResult decodeStoredSubRecord(YFingerRecord& record, YFingerSubRecord& subRecord, const NeighborCoding& coding,
                              DecodeMinutiae decodeMinutiae);

// The steps of decodeStoredSubRecord.
YResult prepareDecoding(YFingerSubRecord& subRecord);
YResult finishDecoding(YFingerRecord& record, YFingerSubRecord& subRecord, const NeighborCoding& coding);
void abandonDecoding(YFingerSubRecord& subRecord);

template <typename DecodeMinutiae>
YResult decodeStoredSubRecord(YFingerRecord& record, YFingerSubRecord& subRecord, const NeighborCoding& coding,
                              DecodeMinutiae decodeMinutiae)
{
    Y_RETURN_IF_FAILED(prepareDecoding(subRecord));
    YResult result = decodeMinutiae(minutiaeOf(subRecord));
    if (result >= 0) result = finishDecoding(record, subRecord, coding);
    if (result < 0) abandonDecoding(subRecord);
    return result;
}

// Index of a sub-record in its record (0-5).
inline int subRecordIndexOf(const YFingerRecord& record, const YFingerSubRecord& subRecord)
{
    return static_cast<int>(&subRecord - record.subRecords);
}

} // namespace y::templates
