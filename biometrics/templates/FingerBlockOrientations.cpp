#include "biometrics/templates/FingerBlockOrientations.h"

#include "core/YCheck.h"

#include <algorithm>
#include <cstring>

namespace y::templates {

namespace {

constexpr YInt32 orientationSteps = 120;
constexpr YInt32 noPrevious = 126;
constexpr YByte emptyCellCode = 0x7E;
constexpr YByte highValueCode = 0x7F; // also the value such a cell reads back as
constexpr YByte runCode = 0x80;
constexpr YByte differencesCode = 0xA0;
constexpr YByte emptyCellsCode = 0xC0; // alone: the rest of the row
constexpr YByte emptyRowsCode = 0xE0;  // alone: the rest of the grid
constexpr YInt32 maxRepeat = 32;       // cells of a run or a skip, byte pairs of a difference group
constexpr YInt32 maxSkippedRows = 31;
constexpr YInt32 minDifference = -8;
constexpr YInt32 maxDifference = 7;

bool isOrientation(YByte cell) { return cell < orientationSteps; }

// The step from one orientation to the next, folded into -60..59.
YInt32 foldedDifference(YInt32 from, YInt32 to)
{
    YInt32 difference = ((to - from) % orientationSteps + orientationSteps) % orientationSteps;
    return difference >= orientationSteps / 2 ? difference - orientationSteps : difference;
}

YByte addDifference(YInt32 previous, YInt32 nibble)
{
    return static_cast<YByte>((previous + nibble + minDifference + orientationSteps) % orientationSteps);
}

class CodeWriter {
public:
    explicit CodeWriter(YByte* output) : output_(output) {}

    void put(YInt32 code)
    {
        if (output_ != nullptr) output_[length_] = static_cast<YByte>(code);
        ++length_;
    }
    YSizeType length() const { return length_; }

private:
    YByte* output_;
    YSizeType length_ = 0;
};

// Codes a run of orientations, from the previous value before it; gives the previous
// value after it.
YInt32 encodeOrientations(const YByte* values, YInt32 count, YInt32 previous, CodeWriter& out)
{
    YInt32 i = 0;
    while (i < count) {
        if (previous == noPrevious || previous == highValueCode) {
            out.put(values[i]);
            previous = values[i++];
            continue;
        }
        YInt32 equal = 0;
        while (i + equal < count && values[i + equal] == previous) ++equal;
        if (equal >= 2) {
            const YInt32 repeat = std::min(equal, maxRepeat);
            out.put(runCode + repeat - 1);
            i += repeat;
            continue;
        }
        // As many values as step from the one before by -8..7, in pairs.
        YInt32 walked = 0;
        YInt32 before = previous;
        while (i + walked < count) {
            const YInt32 difference = foldedDifference(before, values[i + walked]);
            if (difference < minDifference || difference > maxDifference) break;
            before = values[i + walked++];
        }
        const YInt32 pairs = std::min(walked / 2, maxRepeat);
        if (pairs < 2) {
            out.put(values[i]);
            previous = values[i++];
            continue;
        }
        out.put(differencesCode + pairs - 1);
        for (YInt32 p = 0; p < pairs; ++p) {
            const YInt32 first = foldedDifference(previous, values[i]) - minDifference;
            const YInt32 second = foldedDifference(values[i], values[i + 1]) - minDifference;
            out.put(first << 4 | second);
            previous = values[i + 1];
            i += 2;
        }
    }
    return previous;
}

bool rowIsEmpty(const YByte* row, YInt32 width)
{
    return std::all_of(row, row + width, [](YByte cell) { return cell == YFINGERR_NO_BLOCK_ORIENTATION; });
}

// Codes the cells of one row from column, where the rest of the row is empty: skips to
// the next row that holds anything; gives the next row to code, or height when the
// grid has ended.
YInt32 encodeEmptyRest(const YByte* grid, YInt32 width, YInt32 height, YInt32 row, CodeWriter& out)
{
    YInt32 next = row + 1;
    while (next < height && rowIsEmpty(grid + static_cast<size_t>(next) * width, width)) ++next;
    if (next == height) {
        out.put(emptyRowsCode);
        return height;
    }
    const YInt32 skipped = std::min(next - row - 1, maxSkippedRows);
    out.put(skipped == 0 ? emptyCellsCode : emptyRowsCode + skipped);
    return row + skipped + 1;
}

// Codes one row; gives the next row to code.
YInt32 encodeRow(const YByte* grid, YInt32 width, YInt32 height, YInt32 row, CodeWriter& out)
{
    const YByte* cells = grid + static_cast<size_t>(row) * width;
    YInt32 previous = noPrevious;
    YInt32 column = 0;
    while (column < width) {
        YInt32 empty = 0;
        while (column + empty < width && cells[column + empty] == YFINGERR_NO_BLOCK_ORIENTATION) ++empty;
        if (column + empty == width) return encodeEmptyRest(grid, width, height, row, out);
        if (empty >= 2) {
            const YInt32 skipped = std::min(empty, maxRepeat);
            out.put(emptyCellsCode + skipped - 1);
            column += skipped;
            previous = noPrevious;
            continue;
        }
        YInt32 end = column;
        while (end < width && isOrientation(cells[end])) ++end;
        if (end == column) {
            const YByte code = cells[column] == YFINGERR_NO_BLOCK_ORIENTATION ? emptyCellCode : highValueCode;
            out.put(code);
            previous = code;
            ++column;
            continue;
        }
        previous = encodeOrientations(cells + column, end - column, previous, out);
        column = end;
    }
    return row + 1;
}

// The decoder's place in the grid.
class GridCursor {
public:
    GridCursor(YInt32 width, YInt32 height, YByte* grid) : width_(width), height_(height), grid_(grid) {}

    bool complete() const { return row_ >= height_; }
    YInt32 cellsLeftInRow() const { return width_ - column_; }
    YInt32 previous() const { return previous_; }

    void put(YByte value)
    {
        if (grid_ != nullptr) grid_[static_cast<size_t>(row_) * width_ + column_] = value;
        ++column_;
        previous_ = value;
        endRowIfFull();
    }
    void repeat(YInt32 count)
    {
        const YByte value = static_cast<YByte>(previous_);
        for (YInt32 k = 0; k < count; ++k) put(value);
    }
    void skipCells(YInt32 count)
    {
        column_ += count;
        previous_ = noPrevious;
        endRowIfFull();
    }
    // The rest of this row and the next rows rows.
    void skipRows(YInt32 rows)
    {
        row_ += rows + 1;
        column_ = 0;
        previous_ = noPrevious;
    }
    bool rowsLeftAfterThis(YInt32 rows) const { return row_ + rows < height_; }

private:
    void endRowIfFull()
    {
        if (column_ == width_) skipRows(0);
    }

    YInt32 width_;
    YInt32 height_;
    YByte* grid_;
    YInt32 row_ = 0;
    YInt32 column_ = 0;
    YInt32 previous_ = noPrevious;
};

// Applies one code (with its following bytes, from bytes[*pPosition] on).
YResult applyCode(YByte code, const YByte* bytes, YSizeType available, YSizeType* pPosition, GridCursor& cursor)
{
    if (code < orientationSteps) {
        cursor.put(code);
    } else if (code == emptyCellCode) {
        cursor.skipCells(1);
    } else if (code == highValueCode) {
        cursor.put(highValueCode);
    } else if (code < runCode) {
        return raise(Y_ERROR_FORMAT);
    } else if (code < differencesCode) {
        const YInt32 repeat = code - runCode + 1;
        if (repeat > cursor.cellsLeftInRow()) return raise(Y_ERROR_FORMAT);
        cursor.repeat(repeat);
    } else if (code < emptyCellsCode) {
        const YInt32 pairs = code - differencesCode + 1;
        if (2 * pairs > cursor.cellsLeftInRow()) return raise(Y_ERROR_FORMAT);
        if (available - *pPosition < static_cast<YSizeType>(pairs)) return raise(Y_ERROR_END_OF_STREAM);
        for (YInt32 p = 0; p < pairs; ++p) {
            const YByte steps = bytes[(*pPosition)++];
            cursor.put(addDifference(cursor.previous(), steps >> 4));
            cursor.put(addDifference(cursor.previous(), steps & 0x0F));
        }
    } else if (code == emptyCellsCode) {
        cursor.skipRows(0);
    } else if (code < emptyRowsCode) {
        const YInt32 skipped = code - emptyCellsCode + 1;
        if (skipped > cursor.cellsLeftInRow()) return raise(Y_ERROR_FORMAT);
        cursor.skipCells(skipped);
    } else if (code == emptyRowsCode) {
        cursor.skipRows(maxBlockGridSide);
    } else {
        const YInt32 rows = code - emptyRowsCode;
        if (!cursor.rowsLeftAfterThis(rows)) return raise(Y_ERROR_FORMAT);
        cursor.skipRows(rows);
    }
    return Y_OK;
}

} // namespace

YSizeType encodeBlockOrientations(YInt32 boWidth, YInt32 boHeight, const YByte* grid, YByte* output)
{
    CodeWriter out(output);
    out.put(boWidth - 1);
    out.put(boHeight - 1);
    for (YInt32 row = 0; row < boHeight;) row = encodeRow(grid, boWidth, boHeight, row, out);
    return out.length();
}

YResult decodeBlockOrientations(const YByte* bytes, YSizeType available, YInt32 boWidth, YInt32 boHeight, YByte* grid,
                                YSizeType* pConsumed)
{
    if (grid != nullptr) {
        std::memset(grid, YFINGERR_NO_BLOCK_ORIENTATION, static_cast<size_t>(boWidth) * static_cast<size_t>(boHeight));
    }
    GridCursor cursor(boWidth, boHeight, grid);
    YSizeType position = 0;
    while (!cursor.complete()) {
        if (position >= available) return raise(Y_ERROR_END_OF_STREAM);
        const YByte code = bytes[position++];
        Y_RETURN_IF_FAILED(applyCode(code, bytes, available, &position, cursor));
    }
    *pConsumed = position;
    return Y_OK;
}

YResult codedGridLength(const YFingerRecord& record, YUInt64* pLength)
{
    *pLength = 0;
    if (record.boWidth == 0 || record.boHeight == 0) return Y_OK;
    if (record.boWidth < 0 || record.boHeight < 0 || record.boWidth > maxBlockGridSide ||
        record.boHeight > maxBlockGridSide || record.blockOrientations == nullptr ||
        static_cast<YUInt32>(record.boWidth * record.boHeight) > record.blockOrientationsCapacity) {
        return raise(Y_ERROR_ARGUMENT);
    }
    *pLength = encodeBlockOrientations(record.boWidth, record.boHeight, record.blockOrientations, nullptr);
    return Y_OK;
}

YResult reserveGridForRead(YFingerRecord& record, YInt32 boWidth, YInt32 boHeight, bool refill)
{
    const auto cells = static_cast<YUInt32>(boWidth) * static_cast<YUInt32>(boHeight);
    return reserveBlockOrientations(record, refill ? std::max(cells, maxBlockGridCells) : cells);
}

} // namespace y::templates
