/*
 * Allocates, frees, copies, fills and inverts images held as an array of separately allocated
 * rows. Since no size is kept with the array, the height given when freeing must be the one used
 * when allocating. Failures come back as results, and an allocation that fails part way releases
 * what it had built.
 */
#include "biometrics/extractors/finger_iris/ridges/RowImage.h"

#include "core/YMemory.h"

#include <cstring>

namespace y::ridges {

namespace {

YResult nullImage() { return y::raise(Y_ERROR_ARGUMENT_NULL); }

} // namespace

YResult AllocImageRows(YInt32 w, YInt32 h, RowArray* pRows)
{
    Y_CHECK_NOT_NULL(pRows);
    *pRows = nullptr;
    if (w < 0) return y::raiseLessThanZero(L"w");
    if (h < 0) return y::raiseLessThanZero(L"h");
    // Computed in 64 bits so that the comparison sees the true size and not a product that has
    // wrapped.
    const uint64_t arrayBytes = uint64_t(h) * sizeof(YByte*);
    if (arrayBytes > Y_SIZE_TYPE_MAX) return y::raise(Y_ERROR_OUT_OF_MEMORY);
    void* block = nullptr;
    // At least one pointer's room, so that an image of no rows is still a block to free.
    Y_RETURN_IF_FAILED(YMemAllocZeroed(arrayBytes != 0 ? YSizeType(arrayBytes) : sizeof(YByte*), &block));
    const RowArray rows = static_cast<RowArray>(block);
    for (YInt32 y = 0; y < h; ++y) {
        void* row = nullptr;
        // A row of at least one byte, so that a zero-width row is not a NULL "failure".
        const YResult result = YMemAlloc(w != 0 ? YSizeType(w) : 1, &row);
        if (result < 0) {
            // Passes y, not h: rows 0 to y - 1 are the ones that exist.
            FreeImageRows(rows, y);
            return result;
        }
        rows[y] = static_cast<YByte*>(row);
    }
    *pRows = rows;
    return 0;
}

void FreeImageRows(RowArray rows, YInt32 h)
{
    if (rows == nullptr) return;
    // The rows go first, since their pointers live in the array freed last.
    for (YInt32 y = 0; y < h; ++y) YMemFree(rows[y]);
    YMemFree(rows);
}

YResult CopyImageRows(RowArray dst, const YByte* const* src, YInt32 w, YInt32 h)
{
    if (dst == nullptr || src == nullptr) return nullImage();
    // A negative width becomes 0 here; converted to an unsigned size it would ask for a huge copy.
    for (YInt32 y = 0; y < h; ++y) Y_RETURN_IF_FAILED(YMemCopy(dst[y], src[y], YSizeType(w < 0 ? 0 : w)));
    return 0;
}

YResult FillImageRows(RowArray rows, YByte value, YInt32 w, YInt32 h)
{
    if (rows == nullptr) return nullImage();
    for (YInt32 y = 0; y < h; ++y)
        if (w > 0) std::memset(rows[y], value, size_t(w));
    return 0;
}

YResult InvertImageRows(const YByte* const* src, RowArray dst, YInt32 w, YInt32 h)
{
    if (src == nullptr || dst == nullptr) return nullImage();
    // The complement cut back to a byte equals 255 minus the value, so 100 becomes 155. Each pixel
    // depends on itself alone, which is what lets dst be src.
    for (YInt32 y = 0; y < h; ++y)
        for (YInt32 x = 0; x < w; ++x) dst[y][x] = YByte(~src[y][x]);
    return 0;
}

} // namespace y::ridges
