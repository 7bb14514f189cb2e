// Version 2 of saved finger records (minor versions 0-3; 2.3 written). Palm records
// are not saved in it. All numbers are little-endian.
//
// Header (22 bytes as written; version 2.0 ends after byte 18):
//   0-2 "YFR"             3 version 0x20-0x23     4-5 total size, header included
//   6 header size (at least 19, and 22 from 2.1 on)
//   7-8 width             9-10 height             11-12 horizontal resolution
//   13-14 vertical resolution                     15 position (0-10)
//   16 impression type << 4 | pattern class       17 quality      18 G
//   19-20 CBEFF product type, 21 sub-record flags (2.1 on; 0 for 2.0)
// Then, from the header size on:
//   minutia format (1 byte);
//   sub-record 1: quality (2.2 on), minutia count, minutia size (4 + one per format
//     bit), the minutiae, ridge-counts type, uint16 ridge-count size, ridge counts;
//   cores, deltas, double cores: each a count byte (low nibble), an item size (4, 7,
//     4 as written; larger ones are read and their extra bytes skipped), the items;
//   block orientations: uint16 length L (0: none), then boWidth - 1, boHeight - 1 and
//     the grid's codes (FingerBlockOrientations.h);
//   sub-records 2-6 that subRecordFlags names: quality (2.2 on), minutia count, the
//     minutiae, uint16 ridge-count size, ridge counts.
//
// Minutia: uint32 angle | type << 8 | y << 10 | x << 21 (type 3 is written as 0 and
// refused when read), then quality, curvature and G, each when its format bit is set.
// In versions 2.0-2.2 sub-records 2, 4 and 6 store the types End and Bifurcation
// exchanged. Ridge counts take the narrow coding without padding
// (FingerNeighborCoding.h).
// Core: uint32 angle | angle present << 8 | y << 10 | x << 21.
// Delta: uint32 angle 1, 2, 3 present in bits 0-2 | y << 10 | x << 21, then the three
// angles. Double core: uint32 y << 10 | x << 21.
#pragma once

#include "biometrics/templates/FingerRecordSaving.h"

namespace y::templates {

constexpr YByte fingerRecordV2VersionWritten = 0x23;
// The header as written, and the least a reader accepts from 2.1 on; version 2.0's.
constexpr YUInt32 fingerRecordV2HeaderSize = 22;
constexpr YUInt32 fingerRecordV20HeaderSize = 19;

// Reads a version-2 record (one that begins with "YFR" and major version 2, in a
// buffer of at least 19 bytes) into a reset record. Every variable part is measured
// against what is left of the total size before it is looked at. Kept sub-records
// are decoded at once unless flags has ytfNoCopy. refill: as for readFingerRecord.
// On failure the caller resets the record.
YResult readFingerRecordV2(YFingerRecord& record, const YByte* buffer, YSizeType bufferSize, YTemplateFlags flags,
                           bool refill, YFingerRecordReadInfo* pReadInfo);

// Decodes one sub-record's stored minutiae and ridge counts.
YResult decodeSubRecordV2(YFingerRecord& record, YFingerSubRecord& subRecord);

// Measures the record as version 2 stores it: -10 for a record that the layout
// cannot hold, -8 for a size above 65535, which the 16-bit size field cannot say.
YResult measureFingerRecordV2(const YFingerRecord& record, YTemplateFlags flags, FingerSavePlan* pPlan);
// Writes the measured record into output, which holds plan.size bytes; -10 for a
// value outside the saved ranges. *pWritten receives the length written.
YResult writeFingerRecordV2(const YFingerRecord& record, const FingerSavePlan& plan, YByte* output, YUInt64* pWritten);

// The largest version-2 size of a finger record with these counts in all six
// sub-records and a boWidth x boHeight grid.
YUInt64 maxFingerRecordSizeV2(YInt32 minutiaFormat, YInt32 minutiaCount, YInt32 ridgeCountsType, YInt32 coreCount,
                              YInt32 deltaCount, YInt32 doubleCoreCount, YInt32 boWidth, YInt32 boHeight);

} // namespace y::templates
