// Heap blocks of the imaging operations: sizes counted without overflow, taken from the
// run-time heap directly, and reported as -4 when they cannot be had.
#pragma once

#include "core/YCheck.h"
#include "core/YErrors.h"
#include "core/YTypes.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

// count samples of sampleSize bytes, uninitialised or zero-filled, into *ppBlock (NULL
// on failure). At least one byte is taken so that an empty block is still a block.
inline YResult HeapAllocateSamples(uint64_t count, size_t sampleSize, bool zeroed, void** ppBlock)
{
    *ppBlock = nullptr;
    if (count > SIZE_MAX / sampleSize) return y::raise(Y_ERROR_OUT_OF_MEMORY);
    const size_t bytes = count != 0 ? static_cast<size_t>(count) * sampleSize : 1;
    void* block = zeroed ? std::calloc(bytes, 1) : std::malloc(bytes);
    if (block == nullptr) return y::raise(Y_ERROR_OUT_OF_MEMORY);
    *ppBlock = block;
    return 0;
}

struct ScratchFree {
    void operator()(void* block) const { std::free(block); }
};

// A temporary array freed when it goes out of scope.
template <typename T>
class ScratchArray {
public:
    YResult allocate(uint64_t count, bool zeroed = false)
    {
        void* block = nullptr;
        const YResult result = HeapAllocateSamples(count, sizeof(T), zeroed, &block);
        cells_.reset(static_cast<T*>(block));
        return result;
    }

    T* get() const { return cells_.get(); }
    // Hands the array over to the caller, who frees it with std::free.
    T* release() { return cells_.release(); }
    T& operator[](size_t index) const { return cells_.get()[index]; }

private:
    std::unique_ptr<T, ScratchFree> cells_;
};
