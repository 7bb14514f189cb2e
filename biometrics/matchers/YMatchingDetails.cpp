// The fusion matcher's details records in memory: making, clearing, freeing.
#include "biometrics/matchers/FacesMatchingDetailsInternal.h"
#include "biometrics/matchers/FingersMatchingDetailsInternal.h"
#include "biometrics/matchers/IrissMatchingDetailsInternal.h"
#include "biometrics/matchers/MatchingDetailsInternal.h"

#include "core/YCheck.h"
#include "core/YMemory.h"

namespace y::matchers {

// Builds, resets and releases the fused record and the modality records hanging from it. A new
// record is zeroed, so its score is 0 and its four pointers are null; a null pointer stands for an
// absent modality. Clear keeps the sub-records and resets their content, while Free takes down the
// whole tree.
YResult YMatchingDetailsCreate(YMatchingDetails** ppDetails)
{
    Y_CHECK_NOT_NULL(ppDetails);
    *ppDetails = nullptr;
    void* block = nullptr;
    Y_RETURN_IF_FAILED(YMemAllocZeroed(sizeof(YMatchingDetails), &block));
    *ppDetails = static_cast<YMatchingDetails*>(block);
    return Y_OK;
}

// The record itself must not be null: it is written without a check.
void YMatchingDetailsClear(YMatchingDetails* pDetails)
{
    pDetails->score = 0;
    if (pDetails->fingers != nullptr) YfingersMatchingDetailsClear(pDetails->fingers);
    if (pDetails->faces != nullptr) YfacesMatchingDetailsClear(pDetails->faces);
    if (pDetails->irises != nullptr) YirissMatchingDetailsClear(pDetails->irises);
    if (pDetails->palms != nullptr) YfingersMatchingDetailsClear(pDetails->palms);
}

} // namespace y::matchers

extern "C" void YMatchingDetailsFree(YMatchingDetails* pDetails)
{
    if (pDetails == nullptr) return;
    YfingersMatchingDetailsFree(pDetails->fingers);
    YfacesMatchingDetailsFree(pDetails->faces);
    YirissMatchingDetailsFree(pDetails->irises);
    YfingersMatchingDetailsFree(pDetails->palms);
    // The record goes last, because its pointers are read to free the sub-records.
    YMemFree(pDetails);
}
