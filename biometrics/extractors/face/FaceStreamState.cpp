// The stream state's lists: what they own and how they are emptied.
#include "biometrics/extractors/face/FaceExtractorInternal.h"

namespace {

void freeObjects(YList& list)
{
    const HYObject* items = Y_LIST_ITEMS(list, HYObject);
    for (YInt32 i = 0; items != nullptr && i < list.Count; ++i) YObjectFree(items[i]);
    YListClear(&list);
}

} // namespace

void FaceStreamStateReset(FaceStreamState* pState)
{
    freeObjects(pState->Frames);
    YListClear(&pState->Details);
    freeObjects(pState->Templates);
    pState->Active = Y_FALSE;
    pState->Duration = -1;
}
