// Sums over the clipped window of every cell of a grid, in time linear in the cell count
// whatever the radius.
//
// The window of a cell is the (2r+1) x (2r+1) square centred on it, intersected with the
// grid; n is the number of cells in the intersection, so cells near the border are
// summed from fewer samples and never from invented ones. A running sum per column covers
// the rows of the window (the entering row is added, the leaving one subtracted) and the
// window sum slides along each row the same way over the column sums.
#pragma once

#include "biometrics/extractors/face/imaging/ScratchArray.h"
#include "core/YCheck.h"

#include <algorithm>
#include <cstdint>

// Calls emit(x, y, sum, n) for every cell in row order, with sum the total of
// valueAt(x', y') (a Sum) over the clipped window of (x, y) and n its cell count (int64).
// Sum needs value initialisation to zero, += and -=. A negative radius -12; the column
// sums' allocation -4. A grid without cells calls nothing.
//
// rowEntering(y) runs just before row y is first read, once per row, in row order. Row y
// is read again, when it leaves the window, after emit has run for rows up to y + r and
// before row y + 2r + 1 enters; so an in-place filter that copies each entering row into
// a ring of 2r + 1 rows (or of all rows, when fewer) and reads only the ring sees the
// original values throughout.
template <typename Sum, typename ValueAt, typename Emit, typename RowEntering>
YResult ForEachClippedWindowSum(YInt32 width, YInt32 height, YInt32 radius, ValueAt valueAt, Emit emit,
                                RowEntering rowEntering)
{
    if (radius < 0) return y::raiseLessThanZero(L"radius");
    if (width <= 0 || height <= 0) return 0;
    // A window reaching past both sides already covers the whole line; a smaller radius
    // gives the same windows and keeps the index arithmetic small.
    const int64_t r = std::min<int64_t>(radius, std::max(width, height));
    const int64_t lastX = width - 1;
    const int64_t lastY = height - 1;

    ScratchArray<Sum> columns;
    Y_RETURN_IF_FAILED(columns.allocate(uint64_t(width)));
    std::fill_n(columns.get(), width, Sum{});
    const auto addRow = [&](int64_t y) {
        rowEntering(y);
        for (int64_t x = 0; x < width; ++x) columns[x] += valueAt(x, y);
    };
    const auto subtractRow = [&](int64_t y) {
        for (int64_t x = 0; x < width; ++x) columns[x] -= valueAt(x, y);
    };

    for (int64_t y = 0; y <= std::min(r, lastY); ++y) addRow(y);
    for (int64_t y = 0; y < height; ++y) {
        const int64_t rowCount = std::min(y + r, lastY) - std::max<int64_t>(y - r, 0) + 1;
        Sum window{};
        for (int64_t x = 0; x <= std::min(r, lastX); ++x) window += columns[x];
        for (int64_t x = 0; x < width; ++x) {
            const int64_t columnCount = std::min(x + r, lastX) - std::max<int64_t>(x - r, 0) + 1;
            emit(x, y, static_cast<const Sum&>(window), rowCount * columnCount);
            if (x + r + 1 < width) window += columns[x + r + 1];
            if (x - r >= 0) window -= columns[x - r];
        }
        if (y - r >= 0) subtractRow(y - r);
        if (y + r + 1 < height) addRow(y + r + 1);
    }
    return 0;
}

template <typename Sum, typename ValueAt, typename Emit>
YResult ForEachClippedWindowSum(YInt32 width, YInt32 height, YInt32 radius, ValueAt valueAt, Emit emit)
{
    return ForEachClippedWindowSum<Sum>(width, height, radius, valueAt, emit, [](int64_t) {});
}

// The sum and the sum of squares of a window's 8-bit samples, for the local
// normalisations: 64 bits hold them for any radius.
struct WindowSumAndSquares {
    uint64_t sum = 0;
    uint64_t squares = 0;

    static WindowSumAndSquares of(YByte value) { return {value, uint64_t{value} * value}; }

    WindowSumAndSquares& operator+=(const WindowSumAndSquares& other)
    {
        sum += other.sum;
        squares += other.squares;
        return *this;
    }
    WindowSumAndSquares& operator-=(const WindowSumAndSquares& other)
    {
        sum -= other.sum;
        squares -= other.squares;
        return *this;
    }
};
