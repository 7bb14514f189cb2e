// Version 1, the oldest saved layout of a finger record: no signature, no image size;
// the minutiae of the main sub-record relative to an origin with angles in 240 steps,
// the singular points, a coded block-orientation grid and the minutiae's G values.
// Records are read from it but never written in it; the size a record would take in
// it is known (YFingerRecordGetSizeV1). All numbers are little-endian:
//
//   byte 0     flags: bit 0 minutiae carry a curvature byte, bit 1 singular points
//              follow, bit 2 block orientations follow, bit 3 G values follow
//   byte 1     the record's G
//   bytes 2-4  24 bits: bits 12-23 originX + 2048, bits 0-11 originY + 2048
//   bytes 5-6  minutia count
//   minutiae   uint32 each: bits 0-7 angle in 240 steps, bits 8-9 type, bits 10-20
//              y - originY, bits 21-31 x - originX; then the curvature byte (bit 0)
//   (bit 1)    count byte n, then n uint32: bits 0-7 angle in 240 steps (255 none),
//              bits 8-9 kind (1 core, 2 double core, 3 delta, 0 ignored), y and x
//              as in a minutia
//   (bit 2)    boWidth - 1, boHeight - 1 (each below 128), then the grid's codes
//              (FingerBlockOrientations.h)
//   (bit 3)    one G byte per minutia, in minutia order
#pragma once

#include "biometrics/templates/FingerRecordInternal.h"

namespace y::templates {

constexpr YSizeType fingerRecordV1FixedSize = 7;

// Fills a reset record from a version-1 buffer (one that does not begin with "YFR").
// refill says the record is being refilled, so that its grid storage is made large
// enough for every later refill. Each part is checked against the buffer before it is
// read (-15); flags bits 4-7, a minutia angle of 240 or more, a minutia of type 3, a
// singular-point angle of 240-254 or a grid side above 128 give -13. On failure the
// record is left part filled: the caller resets it. pReadInfo (may be NULL) receives
// version 1.0, the number of bytes the record took and header size 0.
YResult readFingerRecordV1(YFingerRecord& record, const YByte* buffer, YSizeType bufferSize, YTemplateFlags flags,
                           bool refill, YFingerRecordReadInfo* pReadInfo);

} // namespace y::templates
