#include "biometrics/extractors/finger_iris/ridges/ThinImage.h"

#include <array>
#include <cstring>
#include <utility>

namespace y::ridges {

namespace {

constexpr std::array<YByte, 256> buildThinningTable()
{
    constexpr int deleted[] = {7,   14,  15,  28,  30,  31,  56,  60,  62,  63,  67,  88,  97,  99,  112, 120, 124,
                               126, 131, 135, 143, 159, 191, 193, 195, 208, 216, 224, 225, 227, 240, 248, 252, 254};
    std::array<YByte, 256> table{};
    for (int index : deleted) table[size_t(index)] = 1;
    return table;
}

constexpr std::array<YByte, 256> thinningEntries = buildThinningTable();

// The second sub-iteration's index: the neighbourhood turned by half a turn, which moves
// every bit four places round.
inline YInt32 turnedIndex(YInt32 index) { return ((index << 4) | (index >> 4)) & 0xFF; }

// One sub-iteration over the flagged rows, each row decided on copies of the rows as
// they were when the sub-iteration began; true when a pixel turned white.
bool thinSubIteration(YInt32 w, YInt32 h, RowArray image, bool turned, YByte* rowFlags, YByte* previousRow,
                      YByte* currentRow)
{
    bool removed = false;
    // The unchanged row above the current one: row 0 never changes.
    std::memcpy(previousRow, image[0], size_t(w));
    for (YInt32 y = 1; y < h - 1; ++y) {
        std::memcpy(currentRow, image[y], size_t(w));
        if (rowFlags[y] != 0) {
            bool rowRemoved = false;
            const YByte* below = image[y + 1]; // not yet visited: still as it was
            for (YInt32 x = 1; x < w - 1; ++x) {
                if (currentRow[x] != 0) continue;
                YInt32 index = BlackNeighbourIndex(previousRow, currentRow, below, x);
                if (turned) index = turnedIndex(index);
                if (thinningEntries[size_t(index)] != 0) {
                    image[y][x] = 255;
                    rowRemoved = true;
                }
            }
            rowFlags[y] = rowRemoved ? 1 : 0;
            removed = removed || rowRemoved;
        }
        std::swap(previousRow, currentRow);
    }
    return removed;
}

} // namespace

const YByte* thinningTable() { return thinningEntries.data(); }

YResult ThinImage(YInt32 w, YInt32 h, RowArray image, YInt32 maxPasses)
{
    Y_CHECK_NOT_NULL(image);
    if (w < 3 || h < 3 || maxPasses <= 0) return 0;
    // One row of flags per sub-iteration, and the two row copies.
    RowImage flags, copies;
    Y_RETURN_IF_FAILED(flags.allocate(h, 2));
    Y_RETURN_IF_FAILED(copies.allocate(w, 2));
    Y_RETURN_IF_FAILED(FillImageRows(flags.rows(), 1, h, 2));
    for (YInt32 pass = 0; pass < maxPasses; ++pass) {
        const bool first = thinSubIteration(w, h, image, false, flags[0], copies[0], copies[1]);
        const bool second = thinSubIteration(w, h, image, true, flags[1], copies[0], copies[1]);
        if (!first && !second) break;
    }
    return 0;
}

} // namespace y::ridges
