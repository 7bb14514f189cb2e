// The bitmap layer's seam for tests: make the next call of one of its functions fail.
#pragma once

#include "platform/gdi/gdi.h"

#include <vector>

namespace gdi::seam {

// The calling thread's next call of the function named (e.g. "SelectObject") fails
// with this error number and does nothing else. One failure is armed at a time.
void failNextCall(const char* functionName, DWORD error);
// Disarms the failure, if it has not fired.
void clearFailure();

// The header block (header, masks after a 40-byte header) a DIB section was created
// from, as the caller passed it; empty for anything else.
std::vector<BYTE> sectionHeaderBlock(HBITMAP bitmap);

// How many bitmaps and DCs are alive: tests check that nothing is left behind.
int liveObjectCount();

} // namespace gdi::seam
