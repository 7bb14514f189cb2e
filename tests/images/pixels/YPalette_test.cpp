#include "images/pixels/YPalette.h"

#include "core/YMemory.h"
#include "images/pixels/YBuiltInPalettes.h"
#include "support/error_assertions.h"

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<YByte>;

struct Source {
    YPixelFormat format = 0;
    const Bytes* palette = nullptr;
    YUInt32 length = 0;
};

struct Result {
    YResult code;
    Bytes palette;
    YUInt32 length;
    YBool given;
};

Result paletteFor(YPixelFormat format, const Source& source = {}, const void* supplied = nullptr,
                  YUInt32 suppliedLength = 0, const void* minValue = nullptr, const void* maxValue = nullptr)
{
    void* palette = reinterpret_cast<void*>(1);
    Result result{0, {}, 99, 7};
    result.code = YPaletteConvert(format, minValue, maxValue, supplied, suppliedLength, source.format, nullptr, nullptr,
                                  source.palette ? source.palette->data() : nullptr, source.length, &palette,
                                  &result.length, &result.given);
    if (result.code == 0 && palette != nullptr) {
        const auto* bytes = static_cast<const YByte*>(palette);
        const YUInt32 entrySize = (format >> 12 & 0xF) * ((1u << (format >> 20 & 0xF)) / 8);
        result.palette.assign(bytes, bytes + result.length * entrySize);
        YMemFree(palette);
    }
    return result;
}

Bytes builtIn(YUInt32 indexBits, bool gray)
{
    const auto palette = y::images::builtInPalette(indexBits, gray);
    return Bytes(palette.entries, palette.entries + 3 * palette.length);
}

TEST(YPalette, DerivedPalettes)
{
    const struct {
        const char* name;
        YPixelFormat format;
        Source source;
        Bytes expected;
    } cases[] = {
        {"8-bit from nothing", ypfIndexed8, {}, builtIn(8, false)},
        {"8-bit from gray", ypfIndexed8, {ypfGrayscale}, builtIn(8, true)},
        {"4-bit from 16-bit gray", ypfIndexed4, {ypfGrayscale16}, builtIn(4, true)},
        {"1-bit from RGB", ypfIndexed1, {ypfRgb}, builtIn(1, false)},
        {"2-bit from gray", 0x2303003, {ypfGrayscale}, builtIn(2, true)},
    };
    for (const auto& c : cases) {
        const Result result = paletteFor(c.format, c.source);
        ASSERT_EQ(result.code, 0) << c.name;
        EXPECT_EQ(result.palette, c.expected) << c.name;
        EXPECT_EQ(result.given, 0) << c.name;
    }
}

TEST(YPalette, SourcePalettesAreConvertedWhenTheyFit)
{
    Bytes twoHundred(3 * 200, 40);
    const Result tooLong = paletteFor(ypfIndexed4, {ypfIndexed8, &twoHundred, 200});
    ASSERT_EQ(tooLong.code, 0);
    EXPECT_EQ(tooLong.palette, builtIn(4, false));

    const Bytes three = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const Result fits = paletteFor(ypfIndexed8, {ypfIndexed4, &three, 3});
    ASSERT_EQ(fits.code, 0);
    EXPECT_EQ(fits.length, 3u);
    EXPECT_EQ(fits.palette, three);
    EXPECT_EQ(fits.given, 0);

    // Into entries with alpha, and into an inverted range.
    const Result withAlpha = paletteFor(0x3304103, {ypfIndexed4, &three, 3});
    EXPECT_EQ(withAlpha.palette, (Bytes{1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255}));
    const YByte white[3] = {255, 255, 255}, black[3] = {0, 0, 0};
    const Result inverted = paletteFor(ypfIndexed1, {}, nullptr, 0, white, black);
    EXPECT_EQ(inverted.palette, (Bytes{255, 255, 255, 0, 0, 0}));
}

TEST(YPalette, SuppliedPalettesAreCopied)
{
    const Bytes two = {9, 8, 7, 6, 5, 4};
    const Result copied = paletteFor(ypfIndexed1, {ypfGrayscale}, two.data(), 2);
    ASSERT_EQ(copied.code, 0);
    EXPECT_EQ(copied.palette, two);
    EXPECT_EQ(copied.given, 1);

    const Result toFill = paletteFor(ypfIndexed4, {}, nullptr, 5);
    ASSERT_EQ(toFill.code, 0);
    EXPECT_EQ(toFill.palette, Bytes(15, 0));
    EXPECT_EQ(toFill.given, 1);

    const Result none = paletteFor(ypfRgb, {ypfIndexed8, &two, 2});
    ASSERT_EQ(none.code, 0);
    EXPECT_EQ(none.length, 0u);
    EXPECT_EQ(none.given, 7); // untouched
}

TEST(YPalette, RefusedDescriptions)
{
    const Bytes entries(3 * 4, 0);
    EXPECT_EQ(paletteFor(ypfIndexed1, {}, entries.data(), 3).code, -12);
    EXPECT_TRUE(ytest::hasError(-12, L"Argument is out of range"));
    EXPECT_EQ(paletteFor(ypfIndexed1, {}, entries.data(), 0).code, -12);
    EXPECT_EQ(paletteFor(ypfRgb, {}, nullptr, 1).code, -12);
    EXPECT_EQ(paletteFor(ypfIndexed8, {ypfIndexed8}).code, -10);
    EXPECT_TRUE(ytest::hasError(-10, L"Invalid argument"));
    EXPECT_EQ(paletteFor(ypfIndexed8, {ypfRgb, nullptr, 2}).code, -10);
    EXPECT_EQ(paletteFor(ypfIndexed8, {ypfIndexed8, &entries, 0}).code, -12);
    EXPECT_EQ(paletteFor(ypfIndexed8, {ypfIndexed1, &entries, 4}).code, -12);
    EXPECT_EQ(paletteFor(ypfIndexed8, {ypfRgb, &entries, 4}).code, -12);
    EXPECT_EQ(paletteFor(0x5303003).code, -10);

    void* palette = nullptr;
    YUInt32 length = 0;
    YBool given = 0;
    EXPECT_Y_ERROR(YPaletteConvert(ypfIndexed8, nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, 0, nullptr,
                                   &length, &given),
                   -11, L"ppPalette is NULL", L"ppPalette");
    EXPECT_Y_ERROR(YPaletteConvert(ypfIndexed8, nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, 0, &palette,
                                   &length, nullptr),
                   -11, L"pPaletteGiven is NULL", L"pPaletteGiven");
}

YUInt32 nearest(const void* value, YPixelFormat format, const void* palette, YUInt32 length)
{
    YUInt32 index = 99;
    EXPECT_EQ(YPaletteGetNearestIndex(value, format, palette, length, &index), 0);
    return index;
}

TEST(YPalette, NearestEntry)
{
    const Bytes colours = builtIn(4, false);
    const YByte light[3] = {130, 130, 130}, dark[3] = {100, 100, 100}, orange[3] = {250, 140, 0};
    EXPECT_EQ(nearest(light, ypfIndexed4, colours.data(), 16), 7u);
    EXPECT_EQ(nearest(dark, ypfRgb, colours.data(), 16), 7u);
    EXPECT_EQ(nearest(orange, ypfIndexed8, colours.data(), 16), 11u);
    EXPECT_EQ(nearest(light, ypfIndexed4, colours.data(), 0), 0u);

    const Bytes twins = {0, 0, 0, 50, 50, 50, 90, 90, 90, 50, 50, 50};
    const YByte between[3] = {50, 50, 51};
    EXPECT_EQ(nearest(between, ypfIndexed8, twins.data(), 4), 1u);
    const YByte middle[3] = {70, 70, 70}; // as far from entry 1 as from entry 2
    EXPECT_EQ(nearest(middle, ypfIndexed8, twins.data(), 4), 1u);

    // Alpha counts when the entries have it; wider and floating point entries.
    const Bytes rgba = {10, 10, 10, 0, 10, 10, 10, 255};
    const YByte opaque[4] = {10, 10, 10, 200};
    EXPECT_EQ(nearest(opaque, 0x4304103, rgba.data(), 2), 1u);
    const uint16_t wide[] = {0, 0, 0, 40000, 40000, 40000, 65535, 65535, 65535};
    const uint16_t wideValue[3] = {50000, 50000, 50000};
    EXPECT_EQ(nearest(wideValue, ypfRgb48, wide, 3), 1u);
    const float floats[] = {0.0f, 0.0f, 0.0f, 0.6f, 0.6f, 0.6f};
    const float floatValue[3] = {0.4f, 0.4f, 0.2f};
    EXPECT_EQ(nearest(floatValue, 0x523003, floats, 2), 1u);
    const int8_t signedEntries[] = {-128, -128, -128, 127, 127, 127};
    const int8_t signedValue[3] = {-1, -1, -1};
    EXPECT_EQ(nearest(signedValue, 0x313003, signedEntries, 2), 0u);
}

TEST(YPalette, NearestEntryNeedsRgbEntries)
{
    YUInt32 index = 5;
    const YByte value[8] = {};
    EXPECT_Y_ERROR(YPaletteGetNearestIndex(value, ypfGrayscale, value, 1, &index), -5, L"Operation is not implemented");
    EXPECT_Y_ERROR(YPaletteGetNearestIndex(value, 0x303000, value, 1, &index), -5, L"Operation is not implemented");
    EXPECT_Y_ERROR(YPaletteGetNearestIndex(value, 0x423003, value, 1, &index), -5, L"Operation is not implemented");
    EXPECT_EQ(index, 5u);
    EXPECT_Y_ERROR(YPaletteGetNearestIndex(nullptr, ypfRgb, value, 1, &index), -11, L"pValue is NULL", L"pValue");
    EXPECT_Y_ERROR(YPaletteGetNearestIndex(value, ypfRgb, nullptr, 1, &index), -11, L"palette is NULL", L"palette");
    EXPECT_Y_ERROR(YPaletteGetNearestIndex(value, ypfRgb, value, 1, nullptr), -11, L"pIndex is NULL", L"pIndex");
}

} // namespace
