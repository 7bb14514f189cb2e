// Row images of the ridge engine: h rows of exactly w bytes, each allocated on its own,
// behind an array of h row pointers. Pixel (x, y) is rows[y][x]. Width and height are
// never stored with the array; every operation takes them as arguments.
//
// Grey images run from 0 (black) to 255 (white), ridges dark; binary and skeleton images
// hold 0 on ridges and 255 elsewhere.
#pragma once

#include "core/YCheck.h"
#include "core/YTypes.h"

#include <cstdint>

namespace y::ridges {

using RowArray = YByte**;

// A zero-filled array of h row pointers, then h rows of w bytes (contents undefined).
// On failure every row already allocated and the array are freed, *pRows is NULL and
// the error returned: -4 without memory, -12 for a negative w or h, -11 for a NULL out
// argument. h = 0 gives an empty array (a block of no rows), still freed with
// FreeImageRows.
YResult AllocImageRows(YInt32 w, YInt32 h, RowArray* pRows);

// Frees each of the h rows and the array; NULL does nothing.
void FreeImageRows(RowArray rows, YInt32 h);

// Copies h rows of w bytes from src to dst; stops at the first failing row copy.
YResult CopyImageRows(RowArray dst, const YByte* const* src, YInt32 w, YInt32 h);

// Sets every pixel to value.
YResult FillImageRows(RowArray rows, YByte value, YInt32 w, YInt32 h);

// dst = 255 - src for every pixel; dst may be src.
YResult InvertImageRows(const YByte* const* src, RowArray dst, YInt32 w, YInt32 h);

// Owns a row image and frees it on every path out of the scope that made it.
class RowImage {
public:
    RowImage() = default;
    ~RowImage() { FreeImageRows(rows_, height_); }
    RowImage(const RowImage&) = delete;
    RowImage& operator=(const RowImage&) = delete;
    RowImage(RowImage&& other) noexcept : rows_(other.rows_), height_(other.height_) { other.rows_ = nullptr; }
    RowImage& operator=(RowImage&& other) noexcept
    {
        if (this != &other) {
            FreeImageRows(rows_, height_);
            rows_ = other.rows_;
            height_ = other.height_;
            other.rows_ = nullptr;
        }
        return *this;
    }

    // Replaces what it holds by a new w x h image (AllocImageRows's results).
    YResult allocate(YInt32 w, YInt32 h)
    {
        FreeImageRows(rows_, height_);
        rows_ = nullptr;
        height_ = 0;
        Y_RETURN_IF_FAILED(AllocImageRows(w, h, &rows_));
        height_ = h;
        return 0;
    }

    RowArray rows() const { return rows_; }
    YByte* operator[](int64_t y) const { return rows_[y]; }

    // Hands the rows over to the caller, who frees them with FreeImageRows.
    RowArray release()
    {
        RowArray rows = rows_;
        rows_ = nullptr;
        height_ = 0;
        return rows;
    }

private:
    RowArray rows_ = nullptr;
    YInt32 height_ = 0;
};

} // namespace y::ridges
