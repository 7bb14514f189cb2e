// Position compatibility of finger and palm records.
#include "biometrics/matchers/FingerPositions.h"

#include <cstdint>

namespace y::matchers {

namespace {

constexpr YInt32 unknownFinger = 0;
constexpr YInt32 unknownPalm = 20;
constexpr YInt32 firstPalmArea = 21;
constexpr YInt32 lastPalmArea = 36;

// Row p - 21, bit g - 21 (least significant first): the palm areas that overlap.
constexpr uint16_t row(const char (&bits)[17])
{
    uint16_t value = 0;
    // The leftmost character becomes bit 0. The array type fixes the literal at 16 digits plus the
    // terminator, so a row of another length does not compile.
    for (int i = 0; i < 16; ++i)
        if (bits[i] == '1') value = static_cast<uint16_t>(value | (1u << i));
    return value;
}
// The table is symmetric and every area overlaps itself, so swapping probe and gallery gives the
// same answer. A bit changed in one row needs its mirror changed too.
constexpr uint16_t palmOverlaps[16] = {
    row("1000110010111000"), // 21
    row("0100000000000000"), // 22
    row("0010001101000111"), // 23
    row("0001000000000000"), // 24
    row("1000100000011000"), // 25
    row("1000010000101000"), // 26
    row("0010001000000011"), // 27
    row("0010000100000101"), // 28
    row("1000000010000000"), // 29
    row("0010000001000000"), // 30
    row("1000010000100000"), // 31
    row("1000100000010000"), // 32
    row("1000110000001000"), // 33
    row("0010000100000100"), // 34
    row("0010001000000010"), // 35
    row("0010001100000001"), // 36
};

bool isPalmArea(YInt32 position) { return position >= firstPalmArea && position <= lastPalmArea; }

} // namespace

bool positionsCompatible(bool palm, YInt32 probePosition, YInt32 galleryPosition)
{
    if (!palm)
        return probePosition == unknownFinger || galleryPosition == unknownFinger || probePosition == galleryPosition;
    if (probePosition == unknownPalm || galleryPosition == unknownPalm) return true;
    // Both positions must be in range before they serve as table index and shift count.
    if (!isPalmArea(probePosition) || !isPalmArea(galleryPosition)) return false;
    // For probe 25 and gallery 32 this reads row 4, bit 11, which is set, so the two are compared.
    return (palmOverlaps[probePosition - firstPalmArea] >> (galleryPosition - firstPalmArea) & 1) != 0;
}

} // namespace y::matchers
