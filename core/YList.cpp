// The growth rule and element operations of YList and YBuffer. Growth arithmetic is
// done in 64 bits, so no step can wrap, and every step adds at least one element.
#include "core/YList.h"

#include "core/YCheck.h"
#include "core/YMemory.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr const YWChar* newCapacityName = L"Y_LIST_ENSURE_CAPACITY_newCapacity";

// The capacity reached from current by whole steps of the grow delta, at least wanted.
int64_t grownCapacity(int64_t current, int64_t wanted, int32_t growDelta)
{
    // -1 gives a step of the whole capacity, -4 a quarter of it. The delta is widened before it is
    // negated, since the lowest 32-bit value has no positive counterpart. Callers refuse a delta
    // of 0 first, which would divide by zero here.
    int64_t step = growDelta > 0 ? growDelta : current / -static_cast<int64_t>(growDelta);
    if (step < 1) step = 1; // a delta larger than the capacity would otherwise never grow
    // The step stays that of the starting capacity: from 16 with delta -1, a wish for 100 takes
    // (84 + 15) / 16 = 6 steps and gives 112, not 128.
    return current + (wanted - current + step - 1) / step * step;
}

// Resizes an array block to capacity elements, keeping its contents.
YResult resizeItems(void** items, int32_t alignment, int64_t capacity, YSizeType elementSize)
{
    uint64_t bytes = static_cast<uint64_t>(capacity) * elementSize;
    if (bytes > Y_SIZE_TYPE_MAX) return y::raise(Y_ERROR_OUT_OF_MEMORY);
    void* block = *items;
    // Works on a copy of the pointer, so on failure the owner still holds its old block. An
    // alignment of 0 selects the plain allocator, and freeItems makes the same choice.
    YResult result = alignment != 0
        ? YMemReallocAligned(&block, static_cast<YSizeType>(bytes), static_cast<YSizeType>(alignment), 0)
        : YMemRealloc(&block, static_cast<YSizeType>(bytes));
    if (result < 0) return result;
    *items = block;
    return Y_OK;
}

// An aligned block's address lies inside a larger allocation, so it can't be handed to YMemFree.
void freeItems(void* items, int64_t alignment)
{
    if (alignment != 0) YMemFreeAligned(items);
    else YMemFree(items);
}

char* itemAt(const YList* list, YSizeType elementSize, int32_t index)
{
    return static_cast<char*>(list->Items) + static_cast<size_t>(index) * elementSize;
}

} // namespace

extern "C" {

// Allocates before it writes any field, so a failure leaves the structure as it was. A list starts
// out doubling and with no limit below Y_INT_MAX; a capacity of 0 to 15 becomes 16.
YResult YListInit(YList* list, YSizeType elementSize, YInt32 capacity, const YWChar* capacityName)
{
    if (capacity < 0) return y::raiseLessThanZero(capacityName);
    int32_t actual = capacity < Y_LIST_MIN_CAPACITY ? Y_LIST_MIN_CAPACITY : capacity;
    void* items = nullptr;
    Y_RETURN_IF_FAILED(resizeItems(&items, 0, actual, elementSize));
    list->MaxCapacity = Y_INT_MAX;
    list->GrowDelta = -1;
    list->Capacity = actual;
    list->Count = 0;
    list->Alignment = 0;
    list->Items = items;
    return Y_OK;
}

// A request at or below the present capacity does not shrink the block. A larger one is rounded up
// by the grow delta, and the limits apply to that rounded value: with capacity 32, delta -1 and
// MaxCapacity 40, a request for 33 becomes 64 and fails. YListSetCapacity can still set 40
// exactly.
YResult YListEnsureCapacity(YList* list, YSizeType elementSize, YInt32 newCapacity)
{
    int64_t current = list->Capacity;
    int64_t grown = current;
    if (newCapacity > current) {
        if (list->GrowDelta == 0) return y::raise(Y_ERROR_INVALID_OPERATION, L"YList is not growable");
        grown = grownCapacity(current, newCapacity, list->GrowDelta);
    }
    if (grown > Y_INT_MAX || grown < 0) return y::raiseLessThanZero(newCapacityName);
    if (grown < list->Count)
        return y::raiseComposed(Y_ERROR_ARGUMENT_OUT_OF_RANGE, newCapacityName, L" is less than YList.Count", nullptr);
    if (grown > list->MaxCapacity)
        return y::raiseComposed(Y_ERROR_ARGUMENT_OUT_OF_RANGE, newCapacityName, L" is greater than YList.MaxCapacity", nullptr);
    if (grown < Y_LIST_MIN_CAPACITY) grown = Y_LIST_MIN_CAPACITY;
    if (grown != current) {
        Y_RETURN_IF_FAILED(resizeItems(&list->Items, list->Alignment, grown, elementSize));
        list->Capacity = static_cast<int32_t>(grown);
    }
    return Y_OK;
}

// Sets the capacity without the growth rule, so it can shrink the block down to Count and also
// works with a grow delta of 0.
YResult YListSetCapacity(YList* list, YSizeType elementSize, YInt32 value)
{
    if (value < 0) return y::raiseLessThanZero(L"value");
    if (value < list->Count) return y::raise(Y_ERROR_ARGUMENT_OUT_OF_RANGE, L"value is less than YList.Count");
    if (value > list->MaxCapacity) return y::raise(Y_ERROR_ARGUMENT_OUT_OF_RANGE, L"value is greater than YList.MaxCapacity");
    int32_t capacity = value < Y_LIST_MIN_CAPACITY ? Y_LIST_MIN_CAPACITY : value;
    if (capacity != list->Capacity) {
        Y_RETURN_IF_FAILED(resizeItems(&list->Items, list->Alignment, capacity, elementSize));
        list->Capacity = capacity;
    }
    return Y_OK;
}

// An index equal to Count appends. The element must lie outside the list's own block, which may
// move on growth and is shifted before the copy.
YResult YListInsert(YList* list, YSizeType elementSize, YInt32 index, const void* element, const YWChar* indexName)
{
    if (index < 0) return y::raiseLessThanZero(indexName);
    if (index > list->Count)
        return y::raiseComposed(Y_ERROR_ARGUMENT_OUT_OF_RANGE, indexName, L" is greater than YList.Count", nullptr);
    // Keeps Count + 1 in the next call from overflowing.
    if (list->Count == Y_INT_MAX) return y::raiseLessThanZero(newCapacityName);
    Y_RETURN_IF_FAILED(YListEnsureCapacity(list, elementSize, list->Count + 1));
    // With 5 elements and index 2, three elements move up one place; the ranges overlap, hence
    // memmove. Room was made first, so a failed growth leaves the contents in order.
    std::memmove(itemAt(list, elementSize, index + 1), itemAt(list, elementSize, index),
                 static_cast<size_t>(list->Count - index) * elementSize);
    std::memcpy(itemAt(list, elementSize, index), element, elementSize);
    ++list->Count;
    return Y_OK;
}

YResult YListAdd(YList* list, YSizeType elementSize, const void* element, const YWChar* countName)
{
    if (list->Count < 0) return y::raiseLessThanZero(countName);
    return YListInsert(list, elementSize, list->Count, element, countName);
}

YResult YListGet(const YList* list, YSizeType elementSize, YInt32 index, void* element, const YWChar* indexName)
{
    if (index < 0) return y::raiseLessThanZero(indexName);
    if (index >= list->Count)
        return y::raiseComposed(Y_ERROR_ARGUMENT_OUT_OF_RANGE, indexName, L" is greater than or equal to YList.Count", nullptr);
    std::memcpy(element, itemAt(list, elementSize, index), elementSize);
    return Y_OK;
}

// With 5 elements and index 2, the last two move down one place; removing the last moves none. The
// capacity stays.
YResult YListRemoveAt(YList* list, YSizeType elementSize, YInt32 index, const YWChar* indexName)
{
    if (index < 0) return y::raiseLessThanZero(indexName);
    if (index >= list->Count)
        return y::raiseComposed(Y_ERROR_ARGUMENT_OUT_OF_RANGE, indexName, L" is greater than or equal to YList.Count", nullptr);
    std::memmove(itemAt(list, elementSize, index), itemAt(list, elementSize, index + 1),
                 static_cast<size_t>(list->Count - index - 1) * elementSize);
    --list->Count;
    return Y_OK;
}

// Keeps the block for reuse; anything the elements own must be released by the owner beforehand.
void YListClear(YList* list)
{
    list->Count = 0;
}

// Keeps the limits and the alignment, so a list with a nonzero grow delta can grow again from
// capacity 0. A second call frees null, which does nothing.
void YListFree(YList* list)
{
    freeItems(list->Items, list->Alignment);
    list->Items = nullptr;
    list->Capacity = 0;
    list->Count = 0;
}

YResult YBufferInit(YBuffer* buffer, YSizeType elementSize, YUInt32 capacity, YUInt32 maxLength, YInt32 growDelta)
{
    YUInt32 actual = capacity < Y_LIST_MIN_CAPACITY ? Y_LIST_MIN_CAPACITY : capacity;
    void* data = nullptr;
    Y_RETURN_IF_FAILED(resizeItems(&data, 0, actual, elementSize));
    buffer->MaxLength = maxLength < Y_LIST_MIN_CAPACITY ? Y_LIST_MIN_CAPACITY : maxLength;
    buffer->GrowDelta = growDelta;
    buffer->Capacity = actual;
    buffer->Alignment = 0;
    buffer->Data = data;
    return Y_OK;
}

// Follows the rule of YListEnsureCapacity, with limits up to the full unsigned 32 bits. Doubling
// 2,147,483,648 elements gives 4,294,967,296, which exceeds any MaxLength and fails instead of
// wrapping to 0.
YResult YBufferEnsureLength(YBuffer* buffer, YSizeType elementSize, YUInt32 newLength)
{
    int64_t current = buffer->Capacity;
    int64_t grown = current;
    if (newLength > current) {
        if (buffer->GrowDelta == 0) return y::raise(Y_ERROR_INVALID_OPERATION, L"YBuffer is not growable");
        grown = grownCapacity(current, newLength, buffer->GrowDelta);
    }
    if (grown > buffer->MaxLength)
        return y::raiseGreaterThanMaxLength(L"Y_BUFFER_ENSURE_LENGTH_newLength");
    if (grown < Y_LIST_MIN_CAPACITY) grown = Y_LIST_MIN_CAPACITY;
    if (grown != current) {
        Y_RETURN_IF_FAILED(resizeItems(&buffer->Data, static_cast<int32_t>(buffer->Alignment), grown, elementSize));
        buffer->Capacity = static_cast<YUInt32>(grown);
    }
    return Y_OK;
}

// The buffer does not know how much of it is in use, so the owner must not ask for less than that:
// a smaller block cuts the contents.
YResult YBufferSetCapacity(YBuffer* buffer, YSizeType elementSize, YUInt32 value)
{
    if (value > buffer->MaxLength)
        return y::raiseGreaterThanMaxLength(L"value");
    YUInt32 capacity = value < Y_LIST_MIN_CAPACITY ? Y_LIST_MIN_CAPACITY : value;
    if (capacity != buffer->Capacity) {
        Y_RETURN_IF_FAILED(resizeItems(&buffer->Data, static_cast<int32_t>(buffer->Alignment), capacity, elementSize));
        buffer->Capacity = capacity;
    }
    return Y_OK;
}

void YBufferFree(YBuffer* buffer)
{
    freeItems(buffer->Data, buffer->Alignment);
    buffer->Data = nullptr;
    buffer->Capacity = 0;
}

} // extern "C"
