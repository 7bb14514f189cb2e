// The list of singular points (cores, deltas) found on the block grid: a YList of
// 8-byte items growing by doubling without a practical limit.
#pragma once

#include "core/YList.h"
#include "core/YTypes.h"

namespace y::ridges {

struct SingularPoint {
    YInt16 x; // block coordinates
    YInt16 y;
    YInt32 type;
};
static_assert(sizeof(SingularPoint) == 8);

// A new empty list (capacity 16, doubling, maximum 2147483647) into *ppList: -11 for a
// NULL out argument, -4 without memory (*ppList is then NULL).
YResult CreateSingularPointList(YList** ppList);

// Frees the items (aligned or plain, as the list records) and the list; NULL does nothing.
void FreeSingularPointList(YList* pList);

} // namespace y::ridges
