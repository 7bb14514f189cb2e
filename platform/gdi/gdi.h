// The device-independent bitmap layer: the part of a Windows-style GDI that the image
// library exchanges pixels through. Two bitmap kinds live here: DIB sections (an
// information header, bit-field masks, a colour table and zeroed bits in the layout
// the header describes) and device-dependent bitmaps (word-aligned rows, no colour
// table). Memory DCs exist only to select a bitmap for the colour-table fetch.
//
// Every field is a fixed-width integer, so the structures mean the same on this 64-bit
// platform; their sizes are this platform's (compare with sizeof, not with 32-bit
// Windows figures). Handles are numbers from a table, never addresses: a deleted handle
// is refused with error 6 rather than read after it is freed. Failures set the calling
// thread's last error to a Windows error number.
#pragma once

#include "platform/gdi/gdi_handles.h"

#include <cstdint>

namespace gdi {

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using UINT = uint32_t;
using BOOL = int32_t;

constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;

constexpr UINT DIB_RGB_COLORS = 0;
constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_BITFIELDS = 3;

// What SelectObject returns when a region cannot be selected; never for bitmaps here,
// but callers test for it as they would on Windows.
inline HGDIOBJ const HGDI_ERROR = reinterpret_cast<HGDIOBJ>(~uintptr_t{0});

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    void* bmBits;
};

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

// The header block CreateDIBSection reads: an information header of 40, 108 or 124
// bytes (its first field says which), the three masks after a 40-byte header with bit
// fields, then the colour table.
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    void* dshSection;
    DWORD dsOffset;
};

DWORD GetLastError();
void SetLastError(DWORD error);

// A device-dependent bitmap of 1, 4, 8, 16, 24 or 32 bits in one plane, rows padded to
// 2 bytes, filled from bits when given (rows top-down), else zeroed.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);

// A DIB section from a header block; only DIB_RGB_COLORS, no file mapping (section
// NULL, offset 0); uncompressed or bit-field rows. *ppBits gets the zeroed rows.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** ppBits, void* section, DWORD offset);

// Fills a DIBSECTION (a section and size at least sizeof(DIBSECTION)) or a BITMAP and
// returns the bytes filled; with buffer NULL, the bytes it would fill. 0 on failure.
int GetObjectW(HGDIOBJ object, int size, void* buffer);

// Copies up to size bytes of the bitmap's rows; returns the bytes copied, 0 on failure.
LONG GetBitmapBits(HBITMAP bitmap, LONG size, void* bits);

// A memory DC; only NULL (the screen) is taken as the DC to be compatible with.
HDC CreateCompatibleDC(HDC dc);
// Selects a bitmap into a memory DC and returns the one it replaces; a bitmap is
// selected into one DC at a time. NULL on failure.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Copies colour table entries of the DC's DIB section; returns the count, 0 on failure.
UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colours);
// Deletes a memory DC; the bitmap selected into it is free again.
BOOL DeleteDC(HDC dc);
// Deletes a bitmap that no DC holds.
BOOL DeleteObject(HGDIOBJ object);
// Drawing is never batched here; succeeds unless the test seam says otherwise.
BOOL GdiFlush();

} // namespace gdi
