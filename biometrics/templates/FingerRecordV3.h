// Version 3 of saved finger records, the one palm records are saved in (3.0 written).
// All numbers are little-endian.
//
// Header (32 bytes as written; a reader skips the bytes after byte 31 of a longer one):
//   0-2 "YFR"             3 version 0x30          4-7 total size, header included
//   8-9 header size       10 impression type (10 or more: a palm record)
//   11 position           12-13 width             14-15 height
//   16-17 horizontal resolution                   18-19 vertical resolution
//   20 pattern class      21 quality              22 G
//   23 sub-record flags   24-25 CBEFF product type
//   26 minutia format     27 ridge-counts type
//   28 core count         29 delta count          30 double-core count   31 0
// Then sub-record 1, the present sub-records 2-6 in order, the cores, the deltas and
// the double cores. Version 3 stores no block orientations.
//
// Sub-record: uint32 size (header included), header size (12 written), quality,
// uint16 minutia count, uint32 ridge-count size; then the minutiae, 8 bytes each
// (uint16 x | type << 14, uint16 y, angle, quality, curvature, G, the absent values
// where the format has none), then the ridge counts (FingerNeighborCoding.h: narrow
// for a finger record, wide for a palm record), padded to a multiple of 4.
//
// Core: uint16 x | angle present << 15, uint16 y, angle (255 when absent), 3 zero bytes.
// Delta: uint16 x | angle 2 present << 14 | angle 1 present << 15, uint16 y | angle 3
// present << 15, angles 1, 2, 3 (255 when absent), a zero byte.
// Double core: uint16 x, uint16 y.
// Coordinates take bits 0-13; the bits named neither a coordinate nor a flag are 0.
#pragma once

#include "biometrics/templates/FingerRecordSaving.h"

namespace y::templates {

constexpr YByte fingerRecordV3VersionWritten = 0x30;
// The header as written, and the least a reader accepts.
constexpr YUInt32 fingerRecordV3HeaderSize = 32;

// The sizes and bits of the layout, which its reader and its writer share.
namespace v3 {
constexpr YUInt32 subRecordHeaderSize = 12;
constexpr YUInt32 minutiaSize = 8;
constexpr YUInt32 coreSize = 8;
constexpr YUInt32 deltaSize = 8;
constexpr YUInt32 doubleCoreSize = 4;
constexpr YUInt32 coordinateMask = 0x3FFF;
constexpr YUInt32 bit14 = 0x4000;
constexpr YUInt32 bit15 = 0x8000;
} // namespace v3

// Reads a version-3 record (one that begins with "YFR" and major version 3, in a
// buffer of at least 19 bytes) into a reset record. Every part is measured against
// what is left of the total size before it is looked at. Kept sub-records are
// decoded at once unless flags has ytfNoCopy. On failure the caller resets the record.
YResult readFingerRecordV3(YFingerRecord& record, const YByte* buffer, YSizeType bufferSize, YTemplateFlags flags,
                           YFingerRecordReadInfo* pReadInfo);

// Decodes one sub-record's stored minutiae and ridge counts.
YResult decodeSubRecordV3(YFingerRecord& record, YFingerSubRecord& subRecord);

// Measures the record as version 3 stores it: -10 for a record that the layout
// cannot hold.
YResult measureFingerRecordV3(const YFingerRecord& record, YTemplateFlags flags, FingerSavePlan* pPlan);
// Writes the measured record into output, which holds plan.size bytes; -10 for a
// value outside the saved ranges. *pWritten receives the length written.
YResult writeFingerRecordV3(const YFingerRecord& record, const FingerSavePlan& plan, YByte* output, YUInt64* pWritten);

// The largest version-3 size of a record with these counts in all six sub-records.
YUInt64 maxFingerRecordSizeV3(bool palm, YInt32 minutiaCount, YInt32 ridgeCountsType, YInt32 coreCount,
                              YInt32 deltaCount, YInt32 doubleCoreCount);

} // namespace y::templates
