#include "images/pixels/YPixelConverter.h"

#include "core/YMemory.h"
#include "images/pixels/YPixelConverterInternal.h"
#include "support/counting_allocator.h"
#include "support/error_assertions.h"

#include <cstdint>
#include <numeric>
#include <vector>

namespace {

using Bytes = std::vector<YByte>;
using namespace y::images;

struct Pixels {
    YPixelFormat format;
    const Bytes* row; // one plane, or NULL for planes
    const void* minValue = nullptr;
    const void* maxValue = nullptr;
    const Bytes* palette = nullptr;
};

// One row through YPixelRowConvert between single-plane rows.
Bytes convert(YPixelFormat dstFormat, size_t dstBytes, const Pixels& src, YUInt32 width, bool matchColors = false,
              const Bytes* dstPalette = nullptr, const void* dstMin = nullptr, const void* dstMax = nullptr)
{
    Bytes out(dstBytes, 0xEE);
    void* dstPlanes[1] = {out.data()};
    const void* srcPlanes[1] = {src.row->data()};
    const auto paletteLength = [](const Bytes* p, YPixelFormat f) {
        return p ? static_cast<YUInt32>(p->size() / valueSizeOf(f)) : 0u;
    };
    EXPECT_EQ(YPixelRowConvert(dstFormat, dstMin, dstMax, dstPalette ? dstPalette->data() : nullptr,
                               paletteLength(dstPalette, dstFormat), dstPlanes, src.format, src.minValue, src.maxValue,
                               src.palette ? src.palette->data() : nullptr, paletteLength(src.palette, src.format),
                               srcPlanes, width, matchColors ? 1 : 0),
              0);
    return out;
}

TEST(YPixelConverterRow, RgbToGrayDirectlyFromEitherLayout)
{
    const Bytes rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 128, 128, 128};
    EXPECT_EQ(convert(ypfGrayscale, 4, {ypfRgb, &rgb}, 4), (Bytes{76, 150, 29, 128}));

    const Bytes red = {255, 0, 0, 128}, green = {0, 255, 0, 128}, blue = {0, 0, 255, 128};
    Bytes gray(4);
    void* dstPlanes[1] = {gray.data()};
    const void* srcPlanes[3] = {red.data(), green.data(), blue.data()};
    ASSERT_EQ(YPixelRowConvert(ypfGrayscale, nullptr, nullptr, nullptr, 0, dstPlanes, ypfPlanarRgb, nullptr, nullptr,
                               nullptr, 0, srcPlanes, 4, 0),
              0);
    EXPECT_EQ(gray, (Bytes{76, 150, 29, 128}));

    // The generic path weighs the same, in double precision, rounded by the packing.
    const YByte fullRange[2] = {0, 255};
    EXPECT_EQ(convert(ypfGrayscale, 4, {ypfRgb, &rgb}, 4, false, nullptr, fullRange, fullRange + 1),
              (Bytes{76, 150, 29, 128}));
    EXPECT_EQ(convert(ypfGrayscale16, 2, {ypfRgb, &rgb}, 1), (Bytes{0x8B, 0x4C})); // 0.299 × 65535 = 19594.965
}

TEST(YPixelConverterRow, CopiesKeepBytesAcrossLayouts)
{
    const Bytes rgb = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(convert(ypfRgb, 8, {ypfRgb, &rgb}, 2), (Bytes{1, 2, 3, 4, 5, 6, 0xEE, 0xEE}));

    const struct {
        YPixelFormat planar, interleaved;
        Bytes pixels;
        size_t channels, elementSize;
    } cases[] = {
        {ypfPlanarRgb, ypfRgb, {1, 2, 3, 4, 5, 6}, 3, 1},
        {0x10403003, ypfRgb48, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 3, 2},
        {0x10504103, 0x504103, Bytes(32), 4, 4},
        {0x10602000, 0x602000, Bytes(32), 2, 8},
    };
    for (const auto& c : cases) {
        Bytes pixels = c.pixels;
        std::iota(pixels.begin(), pixels.end(), YByte{1});
        const size_t width = pixels.size() / (c.channels * c.elementSize);
        // Interleaved to planar, then back.
        std::vector<Bytes> planes(c.channels, Bytes(width * c.elementSize));
        void* planePointers[4] = {};
        for (size_t k = 0; k < c.channels; ++k) planePointers[k] = planes[k].data();
        const void* row[1] = {pixels.data()};
        ASSERT_EQ(YPixelRowConvert(c.planar, nullptr, nullptr, nullptr, 0, planePointers, c.interleaved, nullptr,
                                   nullptr, nullptr, 0, row, static_cast<YUInt32>(width), 0),
                  0);
        for (size_t k = 0; k < c.channels; ++k) {
            for (size_t i = 0; i < width; ++i) {
                for (size_t b = 0; b < c.elementSize; ++b) {
                    EXPECT_EQ(planes[k][i * c.elementSize + b], pixels[(i * c.channels + k) * c.elementSize + b]);
                }
            }
        }
        Bytes back(pixels.size());
        void* backRow[1] = {back.data()};
        const void* constPlanes[4] = {planePointers[0], planePointers[1], planePointers[2], planePointers[3]};
        ASSERT_EQ(YPixelRowConvert(c.interleaved, nullptr, nullptr, nullptr, 0, backRow, c.planar, nullptr, nullptr,
                                   nullptr, 0, constPlanes, static_cast<YUInt32>(width), 0),
                  0);
        EXPECT_EQ(back, pixels) << std::hex << c.planar;
    }
}

TEST(YPixelConverterRow, RangesAreRescaled)
{
    const Bytes gray = {255, 128, 0};
    const YByte hundred = 100, zero = 0;
    EXPECT_EQ(convert(ypfGrayscale, 3, {ypfGrayscale, &gray}, 3, false, nullptr, nullptr, &hundred),
              (Bytes{100, 50, 0}));
    // An inverted destination range stores white as 0.
    const YByte white = 255;
    EXPECT_EQ(convert(ypfGrayscale, 3, {ypfGrayscale, &gray}, 3, false, nullptr, &white, &zero), (Bytes{0, 127, 255}));
}

TEST(YPixelConverterRow, GrayIntoIndices)
{
    const Bytes gray = {0, 20, 100, 250};
    const Bytes palette = {0, 0, 0, 128, 128, 128, 255, 255, 255};
    // Gray levels of the default range are indices; matched colours are nearest entries.
    EXPECT_EQ(convert(ypfIndexed8, 4, {ypfGrayscale, &gray}, 4, false, &palette), gray);
    EXPECT_EQ(convert(ypfIndexed8, 4, {ypfGrayscale, &gray}, 4, true, &palette), (Bytes{0, 0, 1, 2}));

    // 4-bit levels 0..15 into 1-bit indices: ⌊level / 15 + 0.5⌋.
    const Bytes levels = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    EXPECT_EQ(convert(ypfIndexed1, 2, {0x201001, &levels}, 16), (Bytes{0x00, 0xFF}));
}

TEST(YPixelConverterRow, IndicesBetweenPalettes)
{
    const Bytes wide = {1, 5, 200, 3};
    Bytes sourcePalette(3 * 100, 7);
    // Same index width: copied as they are, also beyond the destination palette.
    const Bytes small = {0, 0, 0, 1, 1, 1};
    EXPECT_EQ(convert(ypfIndexed8, 4, {ypfIndexed8, &wide, nullptr, nullptr, &sourcePalette}, 4, false, &small), wide);
    // Other widths: indices beyond the source palette (200) or the destination's become 0.
    const Bytes four(3 * 4, 9);
    EXPECT_EQ(convert(ypfIndexed4, 2, {ypfIndexed8, &wide, nullptr, nullptr, &sourcePalette}, 4, false, &four),
              (Bytes{0x10, 0x03}));
    const Bytes packed = {0x1E}; // 4-bit indices 1 and 14 into an 8-bit palette
    EXPECT_EQ(convert(ypfIndexed8, 2, {ypfIndexed4, &packed, nullptr, nullptr, &four}, 2, false, &sourcePalette),
              (Bytes{1, 0}));
}

TEST(YPixelConverterRow, NearestColourTiesGoToTheLowestIndex)
{
    Bytes palette(3 * 8, 0);
    for (int e = 0; e < 8; ++e) palette[3 * e] = static_cast<YByte>(20 * e);
    palette[3 * 3 + 1] = palette[3 * 7 + 1] = 200; // entries 3 and 7: one colour
    palette[3 * 7] = palette[3 * 3];
    const Bytes rgb = {60, 200, 0, 41, 0, 0, 50, 0, 0, 255, 255, 255};
    EXPECT_EQ(convert(ypfIndexed8, 4, {ypfRgb, &rgb}, 4, false, &palette), (Bytes{3, 2, 2, 3}));
}

TEST(YPixelConverterRow, PackedDestinationsEndWithZeroBits)
{
    const Bytes gray = {255, 0, 255, 0, 0, 0, 0, 255, 255, 255};
    EXPECT_EQ(convert(ypfMonochrome, 3, {ypfGrayscale, &gray}, 10), (Bytes{0xA1, 0xC0, 0xEE}));
    const Bytes palette = {0, 0, 0, 255, 255, 255};
    EXPECT_EQ(convert(ypfIndexed1, 3, {ypfGrayscale, &gray}, 10, true, &palette), (Bytes{0xA1, 0xC0, 0xEE}));
}

TEST(YPixelConverterRow, IndicesBeyondThePaletteAreBlack)
{
    const Bytes indices = {0, 1, 2};
    const Bytes palette = {10, 20, 30, 200, 100, 50};
    EXPECT_EQ(convert(ypfRgb, 9, {ypfIndexed8, &indices, nullptr, nullptr, &palette}, 3),
              (Bytes{10, 20, 30, 200, 100, 50, 0, 0, 0}));
    EXPECT_EQ(convert(ypfGrayscale, 3, {ypfIndexed8, &indices, nullptr, nullptr, &palette}, 3),
              (Bytes{18, 124, 0}));
    // Through the generic path: black and opaque; gray is the plain mean of the entry.
    EXPECT_EQ(convert(ypfRgba, 12, {ypfIndexed8, &indices, nullptr, nullptr, &palette}, 3),
              (Bytes{10, 20, 30, 255, 200, 100, 50, 255, 0, 0, 0, 255}));
    EXPECT_EQ(convert(0x302101, 6, {ypfIndexed8, &indices, nullptr, nullptr, &palette}, 3),
              (Bytes{20, 255, 117, 255, 0, 255}));
}

TEST(YPixelConverterRow, StridesMoveThePlanePointers)
{
    const Bytes rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255}; // three rows of one pixel
    Bytes gray(3, 0xEE);
    void* dstPlanes[1] = {gray.data()};
    const void* lastRow[1] = {rgb.data() + 6};
    YPixelConverter* converter = nullptr;
    ASSERT_EQ(YPixelConverterCreate(ypfGrayscale, nullptr, nullptr, nullptr, 0, dstPlanes, 1, ypfRgb, nullptr, nullptr,
                                    nullptr, 0, lastRow, -3, 1, 0, &converter),
              0);
    for (int row = 0; row < 3; ++row) ASSERT_EQ(YPixelConverterConvertRow(converter), 0);
    EXPECT_EQ(gray, (Bytes{29, 150, 76})); // the source rows walked upward
    YPixelConverterFree(converter);

    // Stride 0 converts the same row again.
    gray.assign(3, 0xEE);
    ASSERT_EQ(YPixelConverterCreate(ypfGrayscale, nullptr, nullptr, nullptr, 0, dstPlanes, 1, ypfRgb, nullptr, nullptr,
                                    nullptr, 0, lastRow, 0, 1, 0, &converter),
              0);
    for (int row = 0; row < 3; ++row) ASSERT_EQ(YPixelConverterConvertRow(converter), 0);
    EXPECT_EQ(gray, (Bytes{29, 29, 29}));
    YPixelConverterFree(converter);
}

TEST(YPixelConverterRow, UnreadableSourceFailsOnTheRowAndStaysUsable)
{
    const Bytes channels = {1, 2, 3}; // three channels without a colour space
    Bytes gray(1, 0xEE);
    void* dstPlanes[1] = {gray.data()};
    const void* srcPlanes[1] = {channels.data()};
    YPixelConverter* converter = nullptr;
    ASSERT_EQ(YPixelConverterCreate(ypfGrayscale, nullptr, nullptr, nullptr, 0, dstPlanes, 1, 0x303000, nullptr,
                                    nullptr, nullptr, 0, srcPlanes, 3, 1, 0, &converter),
              0);
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_Y_ERROR(YPixelConverterConvertRow(converter), -6, L"Operation is not supported");
        EXPECT_EQ(gray[0], 0xEE);
        EXPECT_EQ(converter->src.planes[0], channels.data());
        EXPECT_EQ(converter->dst.planes[0], gray.data());
    }
    YPixelConverterFree(converter);

    // A destination without a colour space cannot be written.
    Bytes out(3, 0xEE);
    void* outPlanes[1] = {out.data()};
    EXPECT_Y_ERROR(YPixelRowConvert(0x303000, nullptr, nullptr, nullptr, 0, outPlanes, ypfRgb, nullptr, nullptr,
                                    nullptr, 0, srcPlanes, 1, 0),
                   -5, L"Operation is not implemented");
    EXPECT_EQ(out, Bytes(3, 0xEE));
}

TEST(YPixelConverterRow, ConvertingRowsAllocatesNothing)
{
    Y_REQUIRE_ALLOCATION_COUNTING();
    {
        // The counter sees the allocations it must catch.
        ytest::AllocationCounter allocations;
        void* block = nullptr;
        ASSERT_EQ(YMemAlloc(8, &block), 0);
        ASSERT_EQ(YMemRealloc(&block, 64), 0);
        YMemFree(block);
        ASSERT_EQ(YMemAllocZeroed(8, &block), 0);
        YMemFree(block);
        auto* volatile vector = new std::vector<int>(3);
        delete vector;
        EXPECT_EQ(allocations.count(), 5u); // the vector and its elements
    }

    const YUInt32 width = 64, height = 4;
    Bytes palette(3 * 256);
    std::iota(palette.begin(), palette.end(), YByte{0});
    const Bytes* noPalette = nullptr;
    const YByte hundred = 100;
    const struct {
        const char* name;
        YPixelFormat dst, src;
        const Bytes* dstPalette;
        const Bytes* srcPalette;
        const void* dstMax;
        bool matchColors;
    } cases[] = {
        {"direct RGB to gray", ypfGrayscale, ypfRgb, noPalette, noPalette, nullptr, false},
        {"direct planar RGB to gray", ypfGrayscale, ypfPlanarRgb, noPalette, noPalette, nullptr, false},
        {"direct indexed to RGB", ypfRgb, ypfIndexed8, noPalette, &palette, nullptr, false},
        {"copy", ypfRgb, ypfRgb, noPalette, noPalette, nullptr, false},
        {"copy into planes", ypfPlanarRgb, ypfRgb, noPalette, noPalette, nullptr, false},
        {"generic rescale", ypfGrayscale, ypfGrayscale, noPalette, noPalette, &hundred, false},
        {"generic RGB to RGBA 16", 0x404103, ypfRgb, noPalette, noPalette, nullptr, false},
        {"generic palette matching", ypfIndexed8, ypfRgb, &palette, noPalette, nullptr, false},
        {"generic palette expansion", ypfRgba, ypfIndexed8, noPalette, &palette, nullptr, false},
        {"generic indices kept", ypfIndexed4, ypfIndexed8, &palette, &palette, nullptr, false},
    };
    std::vector<Bytes> dstPlanes(4, Bytes(width * 8 * height)), srcPlanes(4, Bytes(width * 8 * height, 77));
    for (const auto& c : cases) {
        void* dst[4] = {dstPlanes[0].data(), dstPlanes[1].data(), dstPlanes[2].data(), dstPlanes[3].data()};
        const void* src[4] = {srcPlanes[0].data(), srcPlanes[1].data(), srcPlanes[2].data(), srcPlanes[3].data()};
        const auto length = [](const Bytes* p, YUInt32 most) { return p ? std::min<YUInt32>(most, 256) : 0u; };
        YPixelConverter* converter = nullptr;
        ASSERT_EQ(YPixelConverterCreate(c.dst, nullptr, c.dstMax, c.dstPalette ? c.dstPalette->data() : nullptr,
                                        length(c.dstPalette, maxPaletteLengthOf(c.dst)), dst, width * 8, c.src,
                                        nullptr, nullptr, c.srcPalette ? c.srcPalette->data() : nullptr,
                                        length(c.srcPalette, maxPaletteLengthOf(c.src)), src, width * 8, width,
                                        c.matchColors ? 1 : 0, &converter),
                  0)
            << c.name;
        {
            ytest::AllocationCounter allocations;
            for (YUInt32 row = 0; row < height; ++row) ASSERT_EQ(YPixelConverterConvertRow(converter), 0) << c.name;
            EXPECT_EQ(allocations.count(), 0u) << c.name;
        }
        YPixelConverterFree(converter);
    }
}

} // namespace
