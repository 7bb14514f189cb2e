// The PNG codec inside the image library: its reading and writing of one image on a
// stream, and what both share with libpng: the stream callbacks, the error and warning
// functions, the size limits and the pHYs arithmetic.
//
// libpng reports errors by a long jump to a recovery point. The functions that set one
// are plain C-style code: no object with a destructor lives across the jump, and the
// state a failure must release is kept in a plain structure outside their frame.
#pragma once

#include "images/formats/png/YPng.h"

#include <png.h>

namespace y::images::pngCodec {

// One image from the stream's current position; fills *(YPngInfo*)pInfo when given.
YResult read(HYStream hStream, void* pInfo, HYImage* pHImage);
// 1 for an image PNG can hold (a colour space, width and height at most 2147483647);
// any other fails with -6. The settings are not looked at.
YResult checkCanWrite(HYImage hImage, const void* pWriteInfo, YBool* pResult);
// Writes the image with the settings (a YPngWriteInfo) after the check accepted it.
YResult write(HYImage hImage, const void* pWriteInfo, HYStream hStream);

// Width and height limit on reading and writing.
inline constexpr png_uint_32 maxDimension = 1000000;

// libpng's error function: back to the recovery point, without a word. The warning
// function drops the warning.
[[noreturn]] void onError(png_structp png, png_const_charp message);
void onWarning(png_structp png, png_const_charp message);

// Stream callbacks; the io pointer is the HYStream. A failure or short read is a libpng
// error.
void readFromStream(png_structp png, png_bytep data, size_t length);
void writeToStream(png_structp png, png_bytep data, size_t length);
void flushStream(png_structp png);

// pHYs pixels per metre and resolutions in pixels per inch.
YSingle resolutionFromPixelsPerMetre(png_uint_32 pixelsPerMetre);
png_uint_32 pixelsPerMetreFromResolution(YSingle resolution);

// Swaps the two bytes of each of count 16-bit samples (PNG stores them big-endian, the
// image little-endian).
void swapSampleBytes(png_bytep row, size_t count);

} // namespace y::images::pngCodec
