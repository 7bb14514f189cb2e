/* Growable arrays embedded in their owners' structures.
 *
 * YList is an array with a count; YBuffer an array whose owner keeps the length in
 * use. Both hold at least 16 elements and grow by one rule: a positive grow delta adds
 * that many elements, a negative delta -k adds the capacity divided by k (-1
 * doubles), 0 means the array never grows. The element size is the declaring
 * structure's; the macros below pass it and name the caller's expressions in the
 * error messages ("(pTemplate->Records).Count is less than zero"). */
#ifndef VIGILUX_CORE_YLIST_H
#define VIGILUX_CORE_YLIST_H

#include "core/YTypes.h"

#define Y_LIST_MIN_CAPACITY 16

typedef struct YList_ {
    YInt32 MaxCapacity;
    YInt32 GrowDelta;
    YInt32 Capacity;
    YInt32 Count;
    YInt32 Alignment; /* 0: plain block; else aligned block with this alignment */
    void* Items;
} YList;

typedef struct YBuffer_ {
    YUInt32 MaxLength;
    YInt32 GrowDelta;
    YUInt32 Capacity;
    YUInt32 Alignment;
    void* Data;
} YBuffer;

Y_BEGIN_C_DECLS

YResult YListInit(YList* list, YSizeType elementSize, YInt32 capacity, const YWChar* capacityName);
YResult YListEnsureCapacity(YList* list, YSizeType elementSize, YInt32 newCapacity);
YResult YListSetCapacity(YList* list, YSizeType elementSize, YInt32 value);
YResult YListInsert(YList* list, YSizeType elementSize, YInt32 index, const void* element, const YWChar* indexName);
YResult YListAdd(YList* list, YSizeType elementSize, const void* element, const YWChar* countName);
YResult YListGet(const YList* list, YSizeType elementSize, YInt32 index, void* element, const YWChar* indexName);
YResult YListRemoveAt(YList* list, YSizeType elementSize, YInt32 index, const YWChar* indexName);
void YListClear(YList* list);
void YListFree(YList* list);

YResult YBufferInit(YBuffer* buffer, YSizeType elementSize, YUInt32 capacity, YUInt32 maxLength, YInt32 growDelta);
YResult YBufferEnsureLength(YBuffer* buffer, YSizeType elementSize, YUInt32 newLength);
YResult YBufferSetCapacity(YBuffer* buffer, YSizeType elementSize, YUInt32 value);
void YBufferFree(YBuffer* buffer);

Y_END_C_DECLS

#define Y_LIST_INIT(list, ElementType, capacity) \
    YListInit(&(list), sizeof(ElementType), (capacity), L"" #capacity)
#define Y_LIST_ENSURE_CAPACITY(list, ElementType, newCapacity) \
    YListEnsureCapacity(&(list), sizeof(ElementType), (newCapacity))
#define Y_LIST_SET_CAPACITY(list, ElementType, value) \
    YListSetCapacity(&(list), sizeof(ElementType), (value))
#define Y_LIST_INSERT(list, ElementType, index, pElement) \
    YListInsert(&(list), sizeof(ElementType), (index), (pElement), L"" #index)
#define Y_LIST_ADD(list, ElementType, pElement) \
    YListAdd(&(list), sizeof(ElementType), (pElement), L"(" #list ").Count")
#define Y_LIST_GET(list, ElementType, index, pElement) \
    YListGet(&(list), sizeof(ElementType), (index), (pElement), L"" #index)
#define Y_LIST_REMOVE_AT(list, ElementType, index) \
    YListRemoveAt(&(list), sizeof(ElementType), (index), L"" #index)
#define Y_LIST_ITEMS(list, ElementType) ((ElementType*)(list).Items)
#define Y_BUFFER_ENSURE_LENGTH(buffer, ElementType, newLength) \
    YBufferEnsureLength(&(buffer), sizeof(ElementType), (newLength))

#endif
