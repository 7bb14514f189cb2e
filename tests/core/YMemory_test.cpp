/*
 * Exercises the raw memory calls: allocation, copying, comparing, aligned blocks and row fills.
 * Null pointers are tried with a size of zero, where they are accepted, and with a positive size,
 * where the error names the parameter. Blocks from the aligned calls go back through
 * YMemFreeAligned or a reallocation to zero, not through YMemFree.
 */
#include "core/YMemory.h"

#include "support/error_assertions.h"

#include <cstdint>
#include <cstring>

namespace {

TEST(YMemory, AllocZeroAndReallocToZero)
{
    void* block = reinterpret_cast<void*>(1);
    // The pointer stored for zero bytes is left open; what counts is that YMemFree takes it.
    EXPECT_EQ(YMemAlloc(0, &block), 0);
    YMemFree(block);

    ASSERT_EQ(YMemAlloc(8, &block), 0);
    ASSERT_NE(block, nullptr);
    // Reallocating to zero frees the block and clears the pointer, so no free follows.
    EXPECT_EQ(YMemRealloc(&block, 0), 0);
    EXPECT_EQ(block, nullptr);
    EXPECT_Y_ERROR(YMemAlloc(1, nullptr), -11, L"ppBlock is NULL", L"ppBlock");
}

TEST(YMemory, CopyMoveFillChecks)
{
    EXPECT_EQ(YMemCopy(nullptr, nullptr, 0), 0);
    char target[4] = {};
    EXPECT_Y_ERROR(YMemCopy(nullptr, target, 1), -11, L"pDstBlock is NULL", L"pDstBlock");
    EXPECT_Y_ERROR(YMemMove(target, nullptr, 1), -11, L"pSrcBlock is NULL", L"pSrcBlock");
    EXPECT_Y_ERROR(YMemFill(nullptr, 0, 1), -11, L"pBlock is NULL", L"pBlock");

    char overlap[] = "abcdef";
    // The first four letters move one place right over themselves. A plain forward copy would
    // repeat the first letter and give aaaaaf.
    ASSERT_EQ(YMemMove(overlap + 1, overlap, 4), 0);
    EXPECT_STREQ(overlap, "aabcdf");
}

TEST(YMemory, CompareOrderAndChecks)
{
    YInt32 result = 9;
    EXPECT_Y_ERROR(YMemCompare(nullptr, nullptr, 1, nullptr), -11, L"pResult is NULL", L"pResult");
    ASSERT_EQ(YMemCompare("ab", "ac", 2, &result), 0);
    EXPECT_EQ(result, -1);
    ASSERT_EQ(YMemCompare("ab", "ac", 1, &result), 0);
    EXPECT_EQ(result, 0);
    // As signed bytes 0xff would be -1 and sort before 1.
    ASSERT_EQ(YMemCompare("\xff", "\x01", 1, &result), 0);
    EXPECT_EQ(result, 1); // bytes compare as unsigned
    ASSERT_EQ(YMemCompare(nullptr, nullptr, 0, &result), 0);
    EXPECT_Y_ERROR(YMemCompare(nullptr, "a", 1, &result), -11, L"pBlock1 is NULL", L"pBlock1");
    EXPECT_Y_ERROR(YMemCompare("a", nullptr, 1, &result), -11, L"pBlock2 is NULL", L"pBlock2");
}

TEST(YMemory, AlignedBlocksHonourAlignmentAndOffset)
{
    // The alignment applies to the block address plus offset, not to the address itself: in the
    // first row block + 4 is a multiple of 16. Alignments 0 and 2 still give multiples of 4.
    struct Case {
        YSizeType size, alignment, offset, expectedMultiple;
    } cases[] = {{64, 16, 4, 16}, {64, 0, 0, 4}, {64, 2, 0, 4}, {100, 4096, 7, 4096}, {3, 64, 3, 64}, {0, 8, 0, 8}};
    for (const auto& c : cases) {
        void* block = nullptr;
        ASSERT_EQ(YMemAllocAlignedZeroed(c.size, c.alignment, c.offset, &block), 0);
        EXPECT_EQ((reinterpret_cast<uintptr_t>(block) + c.offset) % c.expectedMultiple, 0u) << c.alignment;
        for (YSizeType i = 0; i < c.size; ++i) EXPECT_EQ(static_cast<unsigned char*>(block)[i], 0);
        std::memset(block, 0xAB, c.size); // the whole block is writable
        YMemFreeAligned(block);
    }
    void* block = reinterpret_cast<void*>(1);
    EXPECT_Y_ERROR(YMemAllocAligned(16, 12, 0, &block), -10, L"alignment must be power of 2");
    EXPECT_EQ(block, nullptr);
    // An offset of 5 lies beyond the 4-byte block, while an offset equal to the size, as in the
    // 3-byte row above, is accepted.
    EXPECT_Y_ERROR(YMemAllocAligned(4, 16, 5, &block), -10, L"offset is invalid", L"offset");
    YMemFreeAligned(nullptr);
}

TEST(YMemory, AlignedReallocKeepsPrefix)
{
    void* block = nullptr;
    // Starting from a null block makes the reallocation act as an allocation.
    ASSERT_EQ(YMemReallocAligned(&block, 8, 32, 0), 0);
    std::memcpy(block, "ABCDEFGH", 8);
    ASSERT_EQ(YMemReallocAligned(&block, 64, 32, 0), 0);
    EXPECT_EQ(std::memcmp(block, "ABCDEFGH", 8), 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 32, 0u);
    ASSERT_EQ(YMemReallocAligned(&block, 4, 32, 0), 0);
    EXPECT_EQ(std::memcmp(block, "ABCD", 4), 0);
    ASSERT_EQ(YMemReallocAligned(&block, 0, 32, 0), 0);
    EXPECT_EQ(block, nullptr);
}

TEST(YMemory, RowFillsEqualElementStores)
{
    unsigned char row[8 * 9 + 1];
    std::memset(row, 0, sizeof row);
    // Five 2-byte values cover bytes 1 to 10, so byte 11 must stay zero. The values are read back
    // with memcpy because their addresses are odd.
    ASSERT_EQ(YMemFillInt16Row(row + 1, 0x1234, 5), 0); // unaligned, odd count
    for (int i = 0; i < 5; ++i) {
        YInt16 v;
        std::memcpy(&v, row + 1 + 2 * i, 2);
        EXPECT_EQ(v, 0x1234);
    }
    EXPECT_EQ(row[11], 0);
    ASSERT_EQ(YMemFillInt64Row(row, INT64_C(0x0102030405060708), 9), 0);
    for (int i = 0; i < 9; ++i) {
        YInt64 v;
        std::memcpy(&v, row + 8 * i, 8);
        EXPECT_EQ(v, INT64_C(0x0102030405060708));
    }
    ASSERT_EQ(YMemFillDoubleRow(row, 2.5, 3), 0);
    double d;
    std::memcpy(&d, row + 16, 8);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(YMemFillInt32Row(nullptr, 1, 0), 0);
    EXPECT_Y_ERROR(YMemFillInt32Row(nullptr, 1, 1), -11, L"pRow is NULL", L"pRow");
    EXPECT_Y_ERROR(YMemFillByteRow(nullptr, 1, 1), -11, L"pBlock is NULL", L"pBlock");
}

} // namespace
