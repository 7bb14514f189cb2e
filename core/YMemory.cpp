// Plain and aligned blocks on the process heap and the block helpers.
#include "core/YMemory.h"

#include "core/YCheck.h"

#include <cstdlib>
#include <cstring>

extern "C" {

// A request for 0 bytes succeeds whether malloc returns null or a block, hence the size in the
// failure test. The contents are not initialised.
YResult YMemAlloc(YSizeType size, void** ppBlock)
{
    Y_CHECK_NOT_NULL(ppBlock);
    void* block = std::malloc(size);
    *ppBlock = block;
    if (block == nullptr && size != 0) return y::raise(Y_ERROR_OUT_OF_MEMORY);
    return Y_OK;
}

YResult YMemAllocZeroed(YSizeType size, void** ppBlock)
{
    Y_CHECK_NOT_NULL(ppBlock);
    void* block = std::calloc(1, size);
    *ppBlock = block;
    if (block == nullptr && size != 0) return y::raise(Y_ERROR_OUT_OF_MEMORY);
    return Y_OK;
}

// A null *ppBlock makes this a fresh allocation. On failure *ppBlock keeps the old block, which is
// still valid and still the caller's to free.
YResult YMemRealloc(void** ppBlock, YSizeType size)
{
    Y_CHECK_NOT_NULL(ppBlock);
    // Handled apart because realloc with size 0 may free the block and return null, which would
    // look like a failure.
    if (size == 0) {
        std::free(*ppBlock);
        *ppBlock = nullptr;
        return Y_OK;
    }
    void* block = std::realloc(*ppBlock, size);
    if (block == nullptr) return y::raise(Y_ERROR_OUT_OF_MEMORY);
    *ppBlock = block;
    return Y_OK;
}

void YMemFree(void* pBlock)
{
    std::free(pBlock);
}

// Size 0 returns before the null checks, so an empty block may be null. The two ranges must not
// overlap; YMemMove is for those that may.
YResult YMemCopy(void* pDstBlock, const void* pSrcBlock, YSizeType size)
{
    if (size == 0) return Y_OK;
    Y_CHECK_NOT_NULL(pDstBlock);
    Y_CHECK_NOT_NULL(pSrcBlock);
    std::memcpy(pDstBlock, pSrcBlock, size);
    return Y_OK;
}

YResult YMemMove(void* pDstBlock, const void* pSrcBlock, YSizeType size)
{
    if (size == 0) return Y_OK;
    Y_CHECK_NOT_NULL(pDstBlock);
    Y_CHECK_NOT_NULL(pSrcBlock);
    std::memmove(pDstBlock, pSrcBlock, size);
    return Y_OK;
}

YResult YMemFill(void* pBlock, YByte value, YSizeType size)
{
    if (size == 0) return Y_OK;
    Y_CHECK_NOT_NULL(pBlock);
    std::memset(pBlock, value, size);
    return Y_OK;
}

// pResult is checked first because it is written even for size 0. memcmp promises no more than a
// sign, so the result is reduced to -1, 0 or 1: byte 0x80 against 0x7F gives 1.
YResult YMemCompare(const void* pBlock1, const void* pBlock2, YSizeType size, YInt32* pResult)
{
    Y_CHECK_NOT_NULL(pResult);
    if (size == 0) {
        *pResult = 0;
        return Y_OK;
    }
    Y_CHECK_NOT_NULL(pBlock1);
    Y_CHECK_NOT_NULL(pBlock2);
    int difference = std::memcmp(pBlock1, pBlock2, size); // bytes compared as unsigned
    *pResult = difference < 0 ? -1 : difference > 0 ? 1 : 0;
    return Y_OK;
}

} // extern "C"

namespace {

// Fills count elements of one width; memcpy keeps unaligned rows well-defined and
// compiles to plain stores.
template <typename T>
YResult fillRow(void* pRow, T value, YSizeType count, const YWChar* rowName)
{
    // A null row is accepted with count 0; otherwise the error carries the wrapper's own parameter
    // name.
    if (count == 0) return Y_OK;
    if (pRow == nullptr) return y::raiseNull(rowName);
    auto* bytes = static_cast<unsigned char*>(pRow);
    // Counts elements, not bytes: three 4-byte values go to offsets 0, 4 and 8.
    for (YSizeType i = 0; i < count; ++i) std::memcpy(bytes + static_cast<size_t>(i) * sizeof(T), &value, sizeof(T));
    return Y_OK;
}

} // namespace

extern "C" {

// The value's type selects T, and with it the element width, so a wrapper's value parameter must
// have the width of its row.
YResult YMemFillByteRow(void* pBlock, YByte value, YSizeType count) { return fillRow(pBlock, value, count, L"pBlock"); }
YResult YMemFillSByteRow(void* pRow, YSByte value, YSizeType count) { return fillRow(pRow, value, count, L"pRow"); }
YResult YMemFillACharRow(void* pRow, char value, YSizeType count) { return fillRow(pRow, value, count, L"pRow"); }
YResult YMemFillInt16Row(void* pRow, YInt16 value, YSizeType count) { return fillRow(pRow, value, count, L"pRow"); }
YResult YMemFillUInt16Row(void* pRow, YUInt16 value, YSizeType count) { return fillRow(pRow, value, count, L"pRow"); }
YResult YMemFillChar16Row(void* pRow, YUInt16 value, YSizeType count) { return fillRow(pRow, value, count, L"pRow"); }
YResult YMemFillInt32Row(void* pRow, YInt32 value, YSizeType count) { return fillRow(pRow, value, count, L"pRow"); }
YResult YMemFillUInt32Row(void* pRow, YUInt32 value, YSizeType count) { return fillRow(pRow, value, count, L"pRow"); }
YResult YMemFillBooleanRow(void* pRow, YBool value, YSizeType count) { return fillRow(pRow, value, count, L"pRow"); }
YResult YMemFillInt64Row(void* pRow, YInt64 value, YSizeType count) { return fillRow(pRow, value, count, L"pRow"); }
YResult YMemFillSingleRow(void* pRow, YSingle value, YSizeType count) { return fillRow(pRow, value, count, L"pRow"); }
YResult YMemFillDoubleRow(void* pRow, YDouble value, YSizeType count) { return fillRow(pRow, value, count, L"pRow"); }

} // extern "C"
