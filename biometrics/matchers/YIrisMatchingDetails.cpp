// Iris matching details records in memory: making, clearing, copying, freeing.
#include "biometrics/matchers/YIrisMatchingDetails.h"

#include "core/YCheck.h"
#include "core/YMemory.h"

extern "C" {

// Keeps the heap record that carries one score. Create hands out a zeroed block, which already
// means score 0; Clear and Copy work in place and allocate nothing; Free gives the block back to
// the allocator it came from.
YResult YIrisMatchingDetailsCreate(YIrisMatchingDetails** ppDetails)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(ppDetails);
    *ppDetails = nullptr;
    void* block = nullptr;
    Y_RETURN_IF_FAILED(YMemAllocZeroed(sizeof(YIrisMatchingDetails), &block));
    *ppDetails = static_cast<YIrisMatchingDetails*>(block);
    return Y_OK;
}

YResult YIrisMatchingDetailsClear(YIrisMatchingDetails* pDetails)
{
    Y_CHECK_NOT_NULL(pDetails);
    pDetails->score = 0;
    return Y_OK;
}

YResult YIrisMatchingDetailsCopy(YIrisMatchingDetails* pDstDetails, const YIrisMatchingDetails* pSrcDetails)
{
    Y_CHECK_NOT_NULL(pDstDetails);
    Y_CHECK_NOT_NULL(pSrcDetails);
    // The score is the record's sole field; a field added later needs a line here and in Clear.
    pDstDetails->score = pSrcDetails->score;
    return Y_OK;
}

void YIrisMatchingDetailsFree(YIrisMatchingDetails* pDetails) { YMemFree(pDetails); }

} // extern "C"
