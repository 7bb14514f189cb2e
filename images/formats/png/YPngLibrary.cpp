// What the PNG reader and writer share around libpng.
#include "images/formats/png/YPngInternal.h"

#include <cmath>
#include <cstdint>
#include <utility>

namespace y::images::pngCodec {

namespace {

// Centimetres per inch as the resolution arithmetic has always taken it: the single
// precision value 2.5399999618530273, used in double arithmetic.
constexpr double centimetresPerInch = static_cast<double>(2.54f);

HYStream streamOf(png_structp png) { return static_cast<HYStream>(png_get_io_ptr(png)); }

} // namespace

void onError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void onWarning(png_structp, png_const_charp) {}

void readFromStream(png_structp png, png_bytep data, size_t length)
{
    YUInt32 countRead = 0;
    if (length > UINT32_MAX || YStreamRead(streamOf(png), data, static_cast<YUInt32>(length), &countRead) < 0 ||
        countRead != length) {
        png_error(png, "YStream read failed");
    }
}

void writeToStream(png_structp png, png_bytep data, size_t length)
{
    if (length > UINT32_MAX || YStreamWrite(streamOf(png), data, static_cast<YUInt32>(length)) < 0) {
        png_error(png, "YStream write failed");
    }
}

void flushStream(png_structp png)
{
    if (YStreamFlush(streamOf(png)) < 0) png_error(png, "YStream flush failed");
}

// 2835 gives 72.01, 3780 96.01, 11811 300.0.
YSingle resolutionFromPixelsPerMetre(png_uint_32 pixelsPerMetre)
{
    return static_cast<YSingle>(std::trunc(pixelsPerMetre * centimetresPerInch + 0.5) / 100);
}

// 72 gives 2835, 300 11811; a value beyond 32 bits is written as 0.
png_uint_32 pixelsPerMetreFromResolution(YSingle resolution)
{
    const double pixelsPerMetre = std::trunc(resolution * 100.0 / centimetresPerInch + 0.5);
    if (!(pixelsPerMetre >= 0 && pixelsPerMetre < 4294967296.0)) return 0;
    return static_cast<png_uint_32>(pixelsPerMetre);
}

void swapSampleBytes(png_bytep row, size_t count)
{
    for (size_t i = 0; i < count; ++i) std::swap(row[2 * i], row[2 * i + 1]);
}

} // namespace y::images::pngCodec
