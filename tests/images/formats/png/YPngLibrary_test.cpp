/*
 * Checks the PNG codec's resolution conversions, whose results are rounded, and its byte swap for
 * 16-bit samples.
 */
#include "images/formats/png/YPngInternal.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

namespace {

using namespace y::images::pngCodec;

TEST(YPngLibrary, PixelsPerMetreAndPixelsPerInch)
{
    const struct {
        png_uint_32 pixelsPerMetre;
        YSingle dpi;
    } reads[] = {{0, 0}, {1, 0.03f}, {2835, 72.01f}, {3780, 96.01f}, {11811, 300}, {19685, 500}, {39370, 1000}};
    for (const auto& r : reads) EXPECT_EQ(resolutionFromPixelsPerMetre(r.pixelsPerMetre), r.dpi) << r.pixelsPerMetre;

    // 72 / 0.0254 is 2834.6 and becomes 2835. 1.1e8 dpi would need about 4.33e9, more than 32 bits
    // hold, so it gives 0.
    const struct {
        YSingle dpi;
        png_uint_32 pixelsPerMetre;
    } writes[] = {{0, 0},        {72, 2835},          {72.01f, 2835},          {96, 3780}, {300, 11811},
                  {500, 19685},  {1000, 39370},       {1e8f, 3937007933u},     {1.1e8f, 0}, {FLT_MAX, 0}};
    for (const auto& w : writes) EXPECT_EQ(pixelsPerMetreFromResolution(w.dpi), w.pixelsPerMetre) << w.dpi;
}

TEST(YPngLibrary, SampleBytesSwapInPairs)
{
    // The count is in pairs: two pairs swap and the fifth byte stays.
    std::vector<png_byte> row = {1, 2, 3, 4, 5};
    swapSampleBytes(row.data(), 2);
    EXPECT_EQ(row, (std::vector<png_byte>{2, 1, 4, 3, 5}));
}

} // namespace
