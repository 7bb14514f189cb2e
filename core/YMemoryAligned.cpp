// Aligned blocks carved out of a larger plain block. A hidden header of two 64-bit
// words lies directly below the block's address rounded down to a multiple of 8: the
// block's size, then the address of the underlying plain block.
#include "core/YMemory.h"

#include "core/YCheck.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uintptr_t headerAlignment = 8;
constexpr uintptr_t headerSize = 2 * sizeof(uint64_t);

struct AlignedHeader {
    uint64_t size;
    uint64_t base;
};

uintptr_t headerAddress(const void* block)
{
    return (reinterpret_cast<uintptr_t>(block) & ~(headerAlignment - 1)) - headerSize;
}

AlignedHeader readHeader(const void* block)
{
    AlignedHeader header;
    std::memcpy(&header, reinterpret_cast<const void*>(headerAddress(block)), sizeof header);
    return header;
}

YResult allocateAligned(YSizeType size, YSizeType alignment, YSizeType offset, bool zeroed, void** ppBlock)
{
    Y_CHECK_NOT_NULL(ppBlock);
    *ppBlock = nullptr;
    if ((alignment & (alignment - 1)) != 0) return y::raiseNotPowerOf2(L"alignment");
    if (size < offset) return y::raiseInvalid(L"offset");

    uintptr_t align = alignment < headerAlignment ? headerAlignment : alignment;
    // pad makes the result congruent to pad modulo 8, so the header's 16 bytes always
    // fit between the underlying block's start and the result rounded down to 8.
    uintptr_t pad = (0 - static_cast<uintptr_t>(offset)) & (headerAlignment - 1);
    size_t total = static_cast<size_t>(size) + pad + align + headerSize - 1;
    void* base = zeroed ? std::calloc(1, total) : std::malloc(total);
    if (base == nullptr) return y::raise(Y_ERROR_OUT_OF_MEMORY);

    uintptr_t start = reinterpret_cast<uintptr_t>(base);
    uintptr_t result = ((start + pad + align + offset + headerSize - 1) & ~(align - 1)) - offset;
    AlignedHeader header{size, static_cast<uint64_t>(start)};
    std::memcpy(reinterpret_cast<void*>(headerAddress(reinterpret_cast<void*>(result))), &header, sizeof header);
    *ppBlock = reinterpret_cast<void*>(result);
    return Y_OK;
}

} // namespace

extern "C" {

YResult YMemAllocAligned(YSizeType size, YSizeType alignment, YSizeType offset, void** ppBlock)
{
    return allocateAligned(size, alignment, offset, false, ppBlock);
}

YResult YMemAllocAlignedZeroed(YSizeType size, YSizeType alignment, YSizeType offset, void** ppBlock)
{
    return allocateAligned(size, alignment, offset, true, ppBlock);
}

void YMemFreeAligned(void* pBlock)
{
    if (pBlock == nullptr) return;
    std::free(reinterpret_cast<void*>(static_cast<uintptr_t>(readHeader(pBlock).base)));
}

YResult YMemReallocAligned(void** ppBlock, YSizeType size, YSizeType alignment, YSizeType offset)
{
    Y_CHECK_NOT_NULL(ppBlock);
    if (size == 0) {
        YMemFreeAligned(*ppBlock);
        *ppBlock = nullptr;
        return Y_OK;
    }
    void* block = nullptr;
    Y_RETURN_IF_FAILED(allocateAligned(size, alignment, offset, false, &block));
    if (*ppBlock != nullptr) {
        uint64_t oldSize = readHeader(*ppBlock).size;
        std::memcpy(block, *ppBlock, static_cast<size_t>(oldSize < size ? oldSize : size));
        YMemFreeAligned(*ppBlock);
    }
    *ppBlock = block;
    return Y_OK;
}

} // extern "C"
