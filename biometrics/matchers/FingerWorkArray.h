// Grow-only working storage of the finger matchers: 16-byte aligned blocks from the
// core allocator that keep their room from one comparison to the next and can be
// given back when a large comparison has passed.
//
// Internal to the matchers library.
#pragma once

#include "core/YCheck.h"
#include "core/YMemory.h"

#include <cstdint>

namespace y::matchers {

template <typename T>
class WorkArray {
public:
    WorkArray() = default;
    WorkArray(const WorkArray&) = delete;
    WorkArray& operator=(const WorkArray&) = delete;
    ~WorkArray() { release(); }

    // Room for count elements; the contents are not kept when the block grows. -4 when
    // memory runs out (the array is then empty).
    YResult reserve(int64_t count)
    {
        if (count <= capacity_) return Y_OK;
        release();
        void* block = nullptr;
        Y_RETURN_IF_FAILED(YMemAllocAligned(static_cast<YSizeType>(count) * sizeof(T), 16, 0, &block));
        data_ = static_cast<T*>(block);
        capacity_ = count;
        return Y_OK;
    }

    void release()
    {
        YMemFreeAligned(data_);
        data_ = nullptr;
        capacity_ = 0;
    }

    T* data() const { return data_; }
    T& operator[](int64_t index) const { return data_[index]; }
    int64_t capacity() const { return capacity_; }

private:
    T* data_ = nullptr;
    int64_t capacity_ = 0;
};

} // namespace y::matchers
