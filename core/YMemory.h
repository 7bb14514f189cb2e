/* Memory blocks on the process heap: plain, zero-filled, resized and aligned blocks,
 * and the block helpers (copy, move, fill, row fills, compare).
 *
 * A block is freed by the free function that matches its allocation and by nothing
 * else; text and arrays that the libraries allocate for a caller are freed with
 * YMemFree. */
#ifndef VIGILUX_CORE_YMEMORY_H
#define VIGILUX_CORE_YMEMORY_H

#include "core/YTypes.h"

Y_BEGIN_C_DECLS

YResult YMemAlloc(YSizeType size, void** ppBlock);
YResult YMemAllocZeroed(YSizeType size, void** ppBlock);
YResult YMemRealloc(void** ppBlock, YSizeType size);
void YMemFree(void* pBlock);

YResult YMemCopy(void* pDstBlock, const void* pSrcBlock, YSizeType size);
YResult YMemMove(void* pDstBlock, const void* pSrcBlock, YSizeType size);
YResult YMemFill(void* pBlock, YByte value, YSizeType size);
YResult YMemCompare(const void* pBlock1, const void* pBlock2, YSizeType size, YInt32* pResult);

/* Aligned blocks: the address plus offset is a multiple of alignment (a power of two;
 * values below 8 behave as 8). Freed with YMemFreeAligned only. */
YResult YMemAllocAligned(YSizeType size, YSizeType alignment, YSizeType offset, void** ppBlock);
YResult YMemAllocAlignedZeroed(YSizeType size, YSizeType alignment, YSizeType offset, void** ppBlock);
void YMemFreeAligned(void* pBlock);
YResult YMemReallocAligned(void** ppBlock, YSizeType size, YSizeType alignment, YSizeType offset);

/* Row fills: count consecutive elements of one width set to one value. */
YResult YMemFillByteRow(void* pBlock, YByte value, YSizeType count);
YResult YMemFillSByteRow(void* pRow, YSByte value, YSizeType count);
YResult YMemFillACharRow(void* pRow, char value, YSizeType count);
YResult YMemFillInt16Row(void* pRow, YInt16 value, YSizeType count);
YResult YMemFillUInt16Row(void* pRow, YUInt16 value, YSizeType count);
YResult YMemFillChar16Row(void* pRow, YUInt16 value, YSizeType count);
YResult YMemFillInt32Row(void* pRow, YInt32 value, YSizeType count);
YResult YMemFillUInt32Row(void* pRow, YUInt32 value, YSizeType count);
YResult YMemFillBooleanRow(void* pRow, YBool value, YSizeType count);
YResult YMemFillInt64Row(void* pRow, YInt64 value, YSizeType count);
YResult YMemFillSingleRow(void* pRow, YSingle value, YSizeType count);
YResult YMemFillDoubleRow(void* pRow, YDouble value, YSizeType count);

Y_END_C_DECLS

#endif
