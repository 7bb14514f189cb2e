// A zeroed details record of a multi-record template matcher with room for one item
// per probe record (the finger and iris template matchers' details).
//
// Internal to the matchers library.
#pragma once

#include "core/YCheck.h"
#include "core/YMemory.h"

#include <type_traits>

namespace y::matchers {

// Details has the fields itemCount and items; itemCount is 0 to maxItems (another
// count -12). The items are zeroed; the caller clears them as its kind wants.
template <typename Details>
YResult allocateItemsRecord(YInt32 itemCount, YInt32 maxItems, Details** ppDetails)
{
    Y_CHECK_NOT_NULL(ppDetails);
    *ppDetails = nullptr;
    if (itemCount < 0 || itemCount > maxItems) return raiseOutOfRange(L"itemCount");
    void* block = nullptr;
    Y_RETURN_IF_FAILED(YMemAllocZeroed(sizeof(Details), &block));
    auto* pDetails = static_cast<Details*>(block);
    if (itemCount > 0) {
        using Item = std::remove_pointer_t<decltype(pDetails->items)>;
        void* items = nullptr;
        const YResult result = YMemAllocZeroed(static_cast<YSizeType>(itemCount) * sizeof(Item), &items);
        if (result < 0) {
            YMemFree(block);
            return result;
        }
        pDetails->items = static_cast<Item*>(items);
        pDetails->itemCount = itemCount;
    }
    *ppDetails = pDetails;
    return Y_OK;
}

// Frees the items' nested details with freeNested, the items and the record; NULL is
// allowed.
template <typename Details, typename FreeNested>
void freeItemsRecord(Details* pDetails, FreeNested freeNested)
{
    if (pDetails == nullptr) return;
    for (YInt32 i = 0; i < pDetails->itemCount; ++i) freeNested(pDetails->items[i].details);
    YMemFree(pDetails->items);
    YMemFree(pDetails);
}

} // namespace y::matchers
