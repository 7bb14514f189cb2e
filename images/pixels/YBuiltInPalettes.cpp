// The built-in palettes, computed at compile time.
#include "images/pixels/YBuiltInPalettes.h"

#include <array>
#include <cstddef>

namespace y::images {
namespace {

struct Rgb {
    YByte red, green, blue;
};

template <size_t Length>
using Entries = std::array<YByte, 3 * Length>;

template <size_t Length>
constexpr Entries<Length> fromColours(const Rgb (&colours)[Length])
{
    Entries<Length> entries{};
    for (size_t i = 0; i < Length; ++i) {
        entries[3 * i] = colours[i].red;
        entries[3 * i + 1] = colours[i].green;
        entries[3 * i + 2] = colours[i].blue;
    }
    return entries;
}

// Evenly spaced gray levels from black to white.
template <size_t Length>
constexpr Entries<Length> grayRamp()
{
    Entries<Length> entries{};
    for (size_t i = 0; i < Length; ++i) {
        const auto level = static_cast<YByte>(i * 255 / (Length - 1));
        entries[3 * i] = entries[3 * i + 1] = entries[3 * i + 2] = level;
    }
    return entries;
}

constexpr Rgb colours1[] = {{0, 0, 0}, {255, 255, 255}};
constexpr Rgb colours2[] = {{0, 0, 0}, {128, 128, 0}, {0, 128, 128}, {255, 255, 255}};
constexpr Rgb colours4[] = {
    {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},   {0, 0, 128},   {128, 0, 128},
    {0, 128, 128},   {128, 128, 128}, {192, 192, 192}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
};

// Twenty fixed colours around a cube of 8 reds, 8 greens and 4 blues.
constexpr Entries<256> colourCube()
{
    constexpr Rgb first[10] = {{0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
                               {128, 0, 128}, {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240}};
    constexpr Rgb last[10] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
                              {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255}};
    Rgb colours[256] = {};
    for (size_t i = 0; i < 10; ++i) colours[i] = first[i];
    for (size_t i = 10; i < 246; ++i) {
        colours[i] = {static_cast<YByte>(32 * (i % 8)), static_cast<YByte>(32 * ((i / 8) % 8)),
                      static_cast<YByte>(64 * (i / 64))};
    }
    for (size_t i = 0; i < 10; ++i) colours[246 + i] = last[i];
    return fromColours(colours);
}

constexpr Entries<2> gray1 = grayRamp<2>();
constexpr Entries<4> gray2 = grayRamp<4>();
constexpr Entries<16> gray4 = grayRamp<16>();
constexpr Entries<256> gray8 = grayRamp<256>();
constexpr Entries<2> colour1 = fromColours(colours1);
constexpr Entries<4> colour2 = fromColours(colours2);
constexpr Entries<16> colour4 = fromColours(colours4);
constexpr Entries<256> colour8 = colourCube();

} // namespace

BuiltInPalette builtInPalette(YUInt32 indexBits, bool grayVariant)
{
    switch (indexBits) {
    case 1: return {grayVariant ? gray1.data() : colour1.data(), 2};
    case 2: return {grayVariant ? gray2.data() : colour2.data(), 4};
    case 4: return {grayVariant ? gray4.data() : colour4.data(), 16};
    case 8: return {grayVariant ? gray8.data() : colour8.data(), 256};
    default: return {nullptr, 0};
    }
}

} // namespace y::images
