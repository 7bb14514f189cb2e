/*
 * Exercises the set-up of a pixel converter: which of three ways of working it picks for a pair of
 * formats, what the generic way decodes in advance, and which arguments are refused. Most cases go
 * through create, which turns two Side descriptions into the long argument list and lends static
 * plane memory; modeOf then reads the converter's internal state. No row is converted here, since
 * the single call of YPixelConverterConvertRow only tests its null check. Each converter made
 * successfully is freed before the next one takes its place.
 */
#include "images/pixels/YPixelConverter.h"

#include "images/pixels/YPixelConverterInternal.h"
#include "support/error_assertions.h"

#include <memory>
#include <vector>

namespace {

using namespace y::images;

enum class Mode { copy, direct, generic };

// One end of a conversion. The members are filled by position, so a case lists only the leading
// ones it needs and the rest keep their defaults: null bounds select the format's default range,
// and stride 0 asks for the default stride.
struct Side {
    YPixelFormat format;
    const void* minValue = nullptr;
    const void* maxValue = nullptr;
    const void* palette = nullptr;
    YUInt32 paletteLength = 0;
    YInt64 stride = 0;
};

// Plane memory large enough for any row of the tests.
struct Planes {
    std::vector<YByte> memory = std::vector<YByte>(16 * 256);
    // All 16 pointers are set, so a format with up to 16 planes never meets a null plane. They
    // point into this object's own vector, so a copy of Planes would still refer to the memory of
    // the original.
    void* pointers[16] = {};
    Planes()
    {
        for (int k = 0; k < 16; ++k) pointers[k] = memory.data() + 256 * k;
    }
};

YResult create(const Side& dst, const Side& src, YUInt32 width, bool matchColors, YPixelConverter** converter)
{
    // Static, because the converter lives on after this function returns and the plane addresses
    // it was given must stay valid until then. All tests of this file share the two objects.
    static Planes dstPlanes, srcPlanes;
    return YPixelConverterCreate(dst.format, dst.minValue, dst.maxValue, dst.palette, dst.paletteLength,
                                 dstPlanes.pointers, dst.stride, src.format, src.minValue, src.maxValue, src.palette,
                                 src.paletteLength, srcPlanes.pointers, src.stride, width, matchColors ? 1 : 0,
                                 converter);
}

Mode modeOf(const YPixelConverter& converter)
{
    // Copy mode is tested first, so a converter that copies counts as copy whatever its direct
    // pointer holds; generic is what remains when neither is set.
    if (converter.copyMode) return Mode::copy;
    return converter.direct != nullptr ? Mode::direct : Mode::generic;
}

// Room for 256 entries of three bytes. The cases pass the same array with lengths of 2, 3 or 256,
// so only the length differs between them.
const YByte rgbPalette[256 * 3] = {};
const YByte gray100[1] = {100};
// A bound holds one value per channel, hence three bytes for RGB where gray needs one.
const YByte rgb100[3] = {100, 100, 100};

// Direct conversion needs default ranges on both sides: a gray maximum of 100 makes RGB to gray
// generic, while a maximum of 255 written out equals the default and stays direct. Copying needs
// stored values that keep their meaning, so equal ranges or indices of equal width qualify, but
// inverted gray does not. Matching colours between palettes rules out copying indices, even when
// both palettes are the same.
TEST(YPixelConverter, ModeChoice)
{
    const struct {
        const char* name;
        Side dst, src;
        bool matchColors;
        Mode mode;
    } cases[] = {
        {"RGB to gray", {ypfGrayscale}, {ypfRgb}, false, Mode::direct},
        {"planar RGB to gray", {ypfGrayscale}, {ypfPlanarRgb}, false, Mode::direct},
        {"gray to planar RGB", {ypfPlanarRgb}, {ypfGrayscale}, false, Mode::direct},
        {"indexed to gray", {ypfGrayscale}, {ypfIndexed8, nullptr, nullptr, rgbPalette, 256}, true, Mode::direct},
        {"indexed to RGB", {ypfRgb}, {ypfIndexed8, nullptr, nullptr, rgbPalette, 2}, false, Mode::direct},
        {"RGB to gray, range given", {ypfGrayscale, nullptr, gray100}, {ypfRgb}, false, Mode::generic},
        {"RGB to gray, source range", {ypfGrayscale}, {ypfRgb, nullptr, rgb100}, false, Mode::generic},
        {"RGB to gray, default given", {ypfGrayscale, nullptr, "\xFF"}, {ypfRgb, "\0\0\0"}, false, Mode::direct},
        {"same format", {ypfRgb}, {ypfRgb}, true, Mode::copy},
        {"same ranges given", {ypfGrayscale, gray100}, {ypfGrayscale, gray100}, false, Mode::copy},
        {"planar and interleaved", {ypfPlanarRgb}, {ypfRgb}, false, Mode::copy},
        {"different maximum", {ypfGrayscale, nullptr, gray100}, {ypfGrayscale}, false, Mode::generic},
        {"16-bit gray", {ypfGrayscale16}, {ypfGrayscale}, false, Mode::generic},
        {"indices of equal width", {ypfIndexed8}, {0x4304103}, false, Mode::copy},
        {"indices, colours matched", {ypfIndexed8, nullptr, nullptr, rgbPalette, 2},
         {ypfIndexed8, nullptr, nullptr, rgbPalette, 2}, true, Mode::generic},
        {"indices of other widths", {ypfIndexed4}, {ypfIndexed8}, false, Mode::generic},
        {"gray levels as indices", {ypfIndexed8}, {ypfGrayscale}, false, Mode::copy},
        {"4-bit gray as 4-bit indices", {ypfIndexed4}, {0x201001}, false, Mode::copy},
        {"gray levels, colours matched", {ypfIndexed8, nullptr, nullptr, rgbPalette, 2}, {ypfGrayscale}, true,
         Mode::generic},
        {"inverted gray as indices", {ypfIndexed8}, {ypfGrayscale, "\xFF", "\0"}, false, Mode::generic},
        {"4-bit gray to 1-bit indices", {ypfIndexed1}, {0x201001}, false, Mode::generic},
        {"RGB into a palette", {ypfIndexed8, nullptr, nullptr, rgbPalette, 256}, {ypfRgb}, false, Mode::generic},
        {"indexed to RGBA", {ypfRgba}, {ypfIndexed8, nullptr, nullptr, rgbPalette, 3}, false, Mode::generic},
    };
    for (const auto& c : cases) {
        YPixelConverter* converter = nullptr;
        // Must stop the test on failure, because modeOf dereferences the converter on the next
        // line.
        ASSERT_EQ(create(c.dst, c.src, 4, c.matchColors, &converter), 0) << c.name;
        EXPECT_EQ(modeOf(*converter), c.mode) << c.name;
        YPixelConverterFree(converter);
    }
}

TEST(YPixelConverter, GenericModeDecodesPalettesOnce)
{
    // Two entries in red, green, blue order: entry 0 is pure red and entry 1 pure blue, so each
    // decoded channel has a 1.0 at a known index.
    const YByte palette[] = {255, 0, 0, 0, 0, 255};
    YPixelConverter* converter = nullptr;
    ASSERT_EQ(create({ypfRgba}, {ypfIndexed8, nullptr, nullptr, palette, 2}, 4, false, &converter), 0);
    EXPECT_TRUE(converter->expandSrcPalette);
    EXPECT_FALSE(converter->mapToDstPalette);
    EXPECT_EQ(converter->src.paletteRed[0], 1.0);
    EXPECT_EQ(converter->src.paletteBlue[1], 1.0);
    // The three-byte entries carry no alpha, so decoding makes them opaque.
    EXPECT_EQ(converter->src.paletteAlpha[1], 1.0);
    // Indices are read into one row and the colours looked up from them go into the normalised
    // rows, so this conversion needs both kinds.
    EXPECT_NE(converter->indexRow, nullptr);
    EXPECT_NE(converter->alphaRow, nullptr);
    YPixelConverterFree(converter);

    // Indices kept between two palettes: neither decoded, no normalised rows.
    ASSERT_EQ(create({ypfIndexed4}, {ypfIndexed8}, 4, false, &converter), 0);
    EXPECT_FALSE(converter->expandSrcPalette);
    EXPECT_FALSE(converter->mapToDstPalette);
    EXPECT_EQ(converter->src.paletteRed, nullptr);
    EXPECT_EQ(converter->grayRow, nullptr);
    EXPECT_NE(converter->indexRow, nullptr);
    YPixelConverterFree(converter);
    // Freeing null is allowed and does nothing, so callers need no check of their own.
    YPixelConverterFree(nullptr);
}

// Code -10 reports an unusable argument, -11 a null pointer, with its parameter name as the last
// text, and -12 a palette length outside the format's limits. One converter variable serves all
// calls, so that its value can be checked after the refusals.
TEST(YPixelConverter, SetUpRefusals)
{
    YPixelConverter* converter = nullptr;
    // Holds 257 entries, one more than 8-bit indices can address, so even the longest length
    // passed below describes real memory.
    const YByte palette[3 * 257] = {};
    EXPECT_Y_ERROR(create({0x303002}, {ypfRgb}, 4, false, &converter), -10, L"Invalid argument");
    EXPECT_Y_ERROR(create({ypfRgb}, {0x2001}, 4, false, &converter), -10, L"Invalid argument");
    // A stride between minus and plus the row's bytes, 0 excepted.
    EXPECT_Y_ERROR(create({ypfGrayscale, nullptr, nullptr, nullptr, 0, 1}, {ypfGrayscale}, 3, false, &converter), -10,
                   L"Invalid argument");
    // Three RGB pixels take 9 bytes, so a stride of -8 is one byte short. The sign gives the
    // direction only; the magnitude has to hold the row.
    EXPECT_Y_ERROR(create({ypfRgb}, {ypfRgb, nullptr, nullptr, nullptr, 0, -8}, 3, false, &converter), -10,
                   L"Invalid argument");
    // A sub-byte value block at or above 2^bits.
    EXPECT_Y_ERROR(create({ypfMonochrome, "\x02"}, {ypfGrayscale}, 3, false, &converter), -10, L"Invalid argument");
    // Palettes that the conversion reads.
    EXPECT_Y_ERROR(create({ypfRgb}, {ypfIndexed4, nullptr, nullptr, nullptr, 0}, 3, false, &converter), -11,
                   L"srcPalette is NULL", L"srcPalette");
    // A palette pointer with length 0 is a range error, unlike the null pointer above. The upper
    // limit is 2 to the power of the index width: 16 for 4 bits, so 17 fails next.
    EXPECT_Y_ERROR(create({ypfRgba}, {ypfIndexed4, nullptr, nullptr, palette, 0}, 3, false, &converter), -12,
                   L"Argument is out of range");
    EXPECT_Y_ERROR(create({ypfRgba}, {ypfIndexed4, nullptr, nullptr, palette, 17}, 3, false, &converter), -12,
                   L"Argument is out of range");
    EXPECT_Y_ERROR(create({ypfIndexed8}, {ypfRgb}, 3, false, &converter), -11, L"dstPalette is NULL",
                   L"dstPalette");
    // Without colour matching gray levels may serve as indices and no palette is read; matching
    // makes the palette necessary, and 3 entries exceed the 2 of a 1-bit index.
    EXPECT_Y_ERROR(create({ypfIndexed1, nullptr, nullptr, palette, 3}, {ypfGrayscale}, 3, true, &converter), -12,
                   L"Argument is out of range");
    // The direct converters read the source palette as well.
    EXPECT_Y_ERROR(create({ypfGrayscale}, {ypfIndexed8}, 3, false, &converter), -11, L"srcPalette is NULL",
                   L"srcPalette");
    EXPECT_Y_ERROR(create({ypfRgb}, {ypfIndexed8, nullptr, nullptr, palette, 257}, 3, false, &converter), -12,
                   L"Argument is out of range");
    // A row whose bits do not fit in 32 bits.
    EXPECT_Y_ERROR(create({ypfGrayscale}, {ypfRgb}, 0x0AAAAAAB, false, &converter), -10,
                   L"width * bitsPerPixel is greater than Y_SIZE_TYPE_MAX");
    // The generic rows of a width whose doubles do not fit in 32 bits.
    EXPECT_Y_ERROR(create({ypfMonochrome, "\x01", "\x00"}, {ypfMonochrome}, 0x20000000, false, &converter), -10,
                   L"width * 8 is greater than Y_SIZE_TYPE_MAX");
    // None of the refused calls above has stored a converter, so a caller has nothing to free
    // after a failure.
    EXPECT_EQ(converter, nullptr);

    YByte row[4] = {};
    void* planes[1] = {row};
    // The array itself is present but its second entry is null. Planar RGB needs three planes, so
    // this is an invalid argument (-10) and not a null array (-11).
    void* noPlane[3] = {row, nullptr, row};
    const void* srcPlanes[1] = {row};
    EXPECT_Y_ERROR(YPixelConverterCreate(ypfGrayscale, nullptr, nullptr, nullptr, 0, nullptr, 0, ypfGrayscale,
                                         nullptr, nullptr, nullptr, 0, srcPlanes, 0, 4, 0, &converter),
                   -11, L"arDstPlanes is NULL", L"arDstPlanes");
    EXPECT_Y_ERROR(YPixelConverterCreate(ypfGrayscale, nullptr, nullptr, nullptr, 0, planes, 0, ypfGrayscale, nullptr,
                                         nullptr, nullptr, 0, nullptr, 0, 4, 0, &converter),
                   -11, L"arSrcPlanes is NULL", L"arSrcPlanes");
    EXPECT_Y_ERROR(YPixelConverterCreate(ypfPlanarRgb, nullptr, nullptr, nullptr, 0, noPlane, 0, ypfGrayscale, nullptr,
                                         nullptr, nullptr, 0, srcPlanes, 0, 4, 0, &converter),
                   -10, L"Invalid argument");
    EXPECT_Y_ERROR(YPixelConverterConvertRow(nullptr), -11, L"pConverter is NULL", L"pConverter");
}

TEST(YPixelConverter, StridesOfEitherSignAreAccepted)
{
    // Three gray pixels take 3 bytes, so 3 and -3 are the tightest strides that hold a row. The
    // source stride of 9 is likewise exact for three RGB pixels.
    const YInt64 strides[] = {0, 3, -3, 100, -100};
    for (YInt64 stride : strides) {
        YPixelConverter* converter = nullptr;
        ASSERT_EQ(create({ypfGrayscale, nullptr, nullptr, nullptr, 0, stride}, {ypfRgb, nullptr, nullptr, nullptr, 0, 9},
                         3, false, &converter),
                  0)
            << stride;
        YPixelConverterFree(converter);
    }
}

} // namespace
