/*
 * Keeps one pair of filter banks for the whole process behind a count of holders: an acquire that
 * finds the count at 0 builds both, and the release that brings it back to 0 frees both. The count
 * and the shared pair are touched only under the mutex. Callers receive copies of the pointers, so
 * each successful acquire needs exactly one release.
 */
#include "biometrics/extractors/face/FaceFeatureBanks.h"

#include "core/YCheck.h"

#include <mutex>

namespace {

struct SharedBanks {
    std::mutex lock;
    FaceFeatureBanks banks{};
    YInt64 references = 0;
};

SharedBanks& shared()
{
    static SharedBanks instance;
    return instance;
}

void freeBanks(FaceFeatureBanks& banks)
{
    GaborFilterBankFree(banks.Coarse);
    GaborFilterBankFree(banks.Fine);
    banks = {};
}

YResult buildBanks(FaceFeatureBanks& banks)
{
    FaceFeatureBanks built{};
    YResult result = FaceFeatureGridCreate(&faceFeatureGeometry, coarseGridHalfCount, coarseGridStep, &built.Coarse);
    if (result >= 0) result = FaceFeatureGridCreate(&faceFeatureGeometry, fineGridHalfCount, fineGridStep, &built.Fine);
    if (result < 0) {
        freeBanks(built);
        return result;
    }
    banks = built;
    return Y_OK;
}

} // namespace

YResult FaceFeatureBanksAcquire(FaceFeatureBanks* pBanks)
{
    Y_CHECK_NOT_NULL(pBanks);
    *pBanks = {};
    SharedBanks& state = shared();
    const std::lock_guard<std::mutex> guard(state.lock);
    // A failed build returns before the count rises, so the next acquire builds again.
    if (state.references == 0) Y_RETURN_IF_FAILED(buildBanks(state.banks));
    ++state.references;
    *pBanks = state.banks;
    return Y_OK;
}

void FaceFeatureBanksRelease(FaceFeatureBanks* pBanks)
{
    if (pBanks == nullptr || pBanks->Coarse == nullptr) return;
    *pBanks = {};
    SharedBanks& state = shared();
    const std::lock_guard<std::mutex> guard(state.lock);
    if (--state.references == 0) freeBanks(state.banks);
}
