/*
 * Pairs the setup and teardown of a heap-allocated YList, whose header and items are separate
 * resources, so a list from the create function must go back through the free function here.
 */
#include "biometrics/extractors/finger_iris/ridges/SingularPointList.h"

#include "core/YCheck.h"
#include "core/YMemory.h"

namespace y::ridges {

YResult CreateSingularPointList(YList** ppList)
{
    Y_CHECK_NOT_NULL(ppList);
    *ppList = nullptr;
    void* block = nullptr;
    Y_RETURN_IF_FAILED(YMemAllocZeroed(sizeof(YList), &block));
    YList* list = static_cast<YList*>(block);
    constexpr YInt32 initialCapacity = 16;
    const YResult result = Y_LIST_INIT(*list, SingularPoint, initialCapacity);
    if (result < 0) {
        YMemFree(list);
        return result;
    }
    *ppList = list;
    return 0;
}

void FreeSingularPointList(YList* pList)
{
    if (pList == nullptr) return;
    // The items go first, because YListFree works from the header that YMemFree then releases.
    YListFree(pList);
    YMemFree(pList);
}

} // namespace y::ridges
