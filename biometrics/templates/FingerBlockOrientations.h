// The run-length and difference coding of block-orientation grids that saved finger
// records of versions 1 and 2 carry.
//
// Cells are coded row by row, left to right; a cell holds an orientation 0-119 or
// nothing (255). Codes:
//   0x00-0x77              the orientation itself
//   0x7E                   one empty cell
//   0x7F                   one cell holding 127 (any other value of 120-254)
//   0x80 + (r - 1)         r = 1-32 copies of the previous value of the row
//   0xA0 + (g - 1)         g = 1-32 bytes follow, each two cells: the previous value
//                          plus (high nibble - 8), then plus (low nibble - 8), mod 120
//   0xC0                   the rest of the row empty
//   0xC0 + (k - 1)         k = 2-32 empty cells
//   0xE0                   the rest of the grid empty
//   0xE0 + d               d = 1-31: the rest of the row and the next d rows empty
// At the start of a row, and after an empty cell or a skip, there is no previous value
// (126), so the first orientation after them is always written as itself.
#pragma once

#include "biometrics/templates/FingerRecordInternal.h"

namespace y::templates {

// Grids are at most 128 blocks each way: saved records store each side less one in a
// byte below 128.
constexpr YInt32 maxBlockGridSide = 128;
constexpr YUInt32 maxBlockGridCells = maxBlockGridSide * maxBlockGridSide;

// Writes boWidth - 1, boHeight - 1 and the codes of the grid (boWidth x boHeight
// cells, each side 1-128) into output, which holds at least boWidth x boHeight + 2
// bytes, or only measures them when output is NULL; gives the length written.
YSizeType encodeBlockOrientations(YInt32 boWidth, YInt32 boHeight, const YByte* grid, YByte* output);

// Decodes the codes of a boWidth x boHeight grid from bytes (available bytes; the two
// dimension bytes are not part of them) into grid, or only measures them when grid is
// NULL; *pConsumed receives the number of code bytes the grid took. Running out of
// bytes gives -15. A code that would pass the end of its row or of the grid, or one of
// 0x78-0x7D, which no encoder writes, gives -13; the decoder writes only inside the
// grid.
YResult decodeBlockOrientations(const YByte* bytes, YSizeType available, YInt32 boWidth, YInt32 boHeight, YByte* grid,
                                YSizeType* pConsumed);

// The coded length of the record's grid, its two dimension bytes included (0 without
// a grid); -10 for a grid that its storage does not hold or that is wider or taller
// than a saved record can say.
YResult codedGridLength(const YFingerRecord& record, YUInt64* pLength);

// Makes the record's grid storage ready for a grid being read: boWidth x boHeight
// bytes, or the largest grid when the record is refilled, so that later refills
// allocate nothing.
YResult reserveGridForRead(YFingerRecord& record, YInt32 boWidth, YInt32 boHeight, bool refill);

} // namespace y::templates
