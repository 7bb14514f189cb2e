#include "images/pixels/YBuiltInPalettes.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using y::images::builtInPalette;
using Rgb = std::array<int, 3>;

Rgb entry(const y::images::BuiltInPalette& palette, YUInt32 index)
{
    return {palette.entries[3 * index], palette.entries[3 * index + 1], palette.entries[3 * index + 2]};
}

std::vector<Rgb> entries(const y::images::BuiltInPalette& palette)
{
    std::vector<Rgb> all;
    for (YUInt32 i = 0; i < palette.length; ++i) all.push_back(entry(palette, i));
    return all;
}

TEST(YBuiltInPalettes, GrayVariantsAreEvenRamps)
{
    EXPECT_EQ(entries(builtInPalette(1, true)), (std::vector<Rgb>{{0, 0, 0}, {255, 255, 255}}));
    EXPECT_EQ(entries(builtInPalette(2, true)), (std::vector<Rgb>{{0, 0, 0}, {85, 85, 85}, {170, 170, 170}, {255, 255, 255}}));
    const auto gray4 = builtInPalette(4, true);
    ASSERT_EQ(gray4.length, 16u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(entry(gray4, i), (Rgb{17 * i, 17 * i, 17 * i}));
    const auto gray8 = builtInPalette(8, true);
    ASSERT_EQ(gray8.length, 256u);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(entry(gray8, i), (Rgb{i, i, i}));
}

TEST(YBuiltInPalettes, ColourVariants)
{
    EXPECT_EQ(entries(builtInPalette(1, false)), (std::vector<Rgb>{{0, 0, 0}, {255, 255, 255}}));
    EXPECT_EQ(entries(builtInPalette(2, false)),
              (std::vector<Rgb>{{0, 0, 0}, {128, 128, 0}, {0, 128, 128}, {255, 255, 255}}));
    EXPECT_EQ(entries(builtInPalette(4, false)),
              (std::vector<Rgb>{{0, 0, 0},
                                {128, 0, 0},
                                {0, 128, 0},
                                {128, 128, 0},
                                {0, 0, 128},
                                {128, 0, 128},
                                {0, 128, 128},
                                {128, 128, 128},
                                {192, 192, 192},
                                {255, 0, 0},
                                {0, 255, 0},
                                {255, 255, 0},
                                {0, 0, 255},
                                {255, 0, 255},
                                {0, 255, 255},
                                {255, 255, 255}}));

    const auto colour8 = builtInPalette(8, false);
    ASSERT_EQ(colour8.length, 256u);
    const struct {
        YUInt32 index;
        Rgb colour;
    } cases[] = {
        {0, {0, 0, 0}},         {7, {192, 192, 192}},   {8, {192, 220, 192}},   {9, {166, 202, 240}},
        {10, {64, 32, 0}},      {63, {224, 224, 0}},    {64, {0, 0, 64}},       {100, {128, 128, 64}},
        {245, {160, 192, 192}}, {246, {255, 251, 240}}, {247, {160, 160, 164}}, {248, {128, 128, 128}},
        {249, {255, 0, 0}},     {252, {0, 0, 255}},     {255, {255, 255, 255}},
    };
    for (const auto& c : cases) EXPECT_EQ(entry(colour8, c.index), c.colour) << c.index;
}

TEST(YBuiltInPalettes, OnlyForIndexSizes)
{
    EXPECT_EQ(builtInPalette(3, false).length, 0u);
    EXPECT_EQ(builtInPalette(16, true).entries, nullptr);
}

} // namespace
