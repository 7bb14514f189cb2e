// Copies of the rows that a windowed operation still needs while it overwrites the
// image it reads: row y lives in slot y mod the ring's size.
#pragma once

#include "biometrics/extractors/finger_iris/ridges/RowImage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace y::ridges {

class RowRing {
public:
    // Room for the rows of a (2r + 1)-row window over an image of h rows: min(2r + 1, h)
    // rows of w bytes, sized in 64 bits so that any int32 radius is fine. -4 without
    // memory.
    YResult allocate(YInt32 w, YInt32 h, YInt32 r)
    {
        size_ = std::min<int64_t>(2 * int64_t{r} + 1, h);
        width_ = w;
        return rows_.allocate(w, YInt32(size_));
    }

    const YByte* row(int64_t y) const { return rows_[y % size_]; }

    void keep(int64_t y, const YByte* source) { std::memcpy(rows_[y % size_], source, size_t(width_)); }

private:
    RowImage rows_;
    int64_t size_ = 1;
    YInt32 width_ = 0;
};

} // namespace y::ridges
