// Inside the bitmap layer: the handle table, the objects it holds, the last error and
// the test seam's armed failure.
#pragma once

#include "platform/gdi/gdi.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace gdi::detail {

struct Bitmap {
    bool isSection = false;
    bool isStock = false;      // the memory DCs' initial bitmap, never deleted
    BITMAP bitmap{};           // bmBits points into rows for sections, NULL otherwise
    BITMAPINFOHEADER header{}; // sections: as reported, a 40-byte header
    DWORD masks[3] = {};
    std::vector<RGBQUAD> colourTable;
    std::vector<BYTE> headerBlock; // sections: the block they were created from
    std::unique_ptr<BYTE[]> rows;
    size_t rowsSize = 0;
    HDC selectedInto = nullptr;
};

struct Dc {
    HGDIOBJ selected = nullptr;
};

// Every table access holds this lock; objects are only touched under it.
std::mutex& tableLock();

HBITMAP addBitmap(std::unique_ptr<Bitmap> bitmap);
HDC addDc(std::unique_ptr<Dc> dc);
// NULL for a handle that is not (or no longer) a live object of that kind.
Bitmap* findBitmap(const void* handle);
Dc* findDc(const void* handle);
void removeBitmap(const void* handle);
void removeDc(const void* handle);
HBITMAP stockBitmap();

// Returns true when the seam armed a failure for this function: the failure fires
// (sets the last error) and the caller returns its failure value.
bool seamFails(const char* functionName);

// Sets the last error and gives back failure, so that failure paths read as one line.
template <typename T>
T fail(DWORD error, T failure)
{
    SetLastError(error);
    return failure;
}

} // namespace gdi::detail
