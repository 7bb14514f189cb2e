// The engine's source: one camera, set and cleared by the caller.
#include "surveillance/SurveillanceInternal.h"

#include "core/YCheck.h"

namespace {

// The engine has room for one source, at index 0.
YResult checkSourceIndex(YInt32 index) { return index == 0 ? 0 : y::raiseOutOfRange(L"index"); }

} // namespace

extern "C" {

YResult YSurveillanceGetSourceCount(HYSurveillance hSurveillance, YInt32* pCount)
{
    YResult result = 0;
    const Surveillance* surveillance = enterSurveillance(hSurveillance, &result);
    if (surveillance == nullptr) return result;
    Y_CHECK_NOT_NULL(pCount);
    *pCount = surveillance->engine->source != nullptr ? 1 : 0;
    return 0;
}

YResult YSurveillanceAddSource(HYSurveillance hSurveillance, HCamera hCamera)
{
    YResult result = 0;
    Surveillance* surveillance = enterSurveillance(hSurveillance, &result);
    if (surveillance == nullptr) return result;
    Y_CHECK_NOT_NULL(hCamera);
    if (surveillance->engine->source != nullptr)
        return y::raise(Y_ERROR_INVALID_OPERATION, L"Cannot add more than one source. Remove previously added source");
    surveillance->engine->source = hCamera;
    return 0;
}

YResult YSurveillanceRemoveSource(HYSurveillance hSurveillance, YInt32 index)
{
    YResult result = 0;
    Surveillance* surveillance = enterSurveillance(hSurveillance, &result);
    if (surveillance == nullptr) return result;
    Y_RETURN_IF_FAILED(checkSourceIndex(index));
    if (surveillanceStarted(surveillance))
        return y::raise(Y_ERROR_INVALID_OPERATION, L"Cannot remove source while surveillance is started and not stoped");
    surveillance->engine->source = nullptr;
    return 0;
}

YResult YSurveillanceGetSource(HYSurveillance hSurveillance, YInt32 index, HCamera* pHCamera)
{
    YResult result = 0;
    const Surveillance* surveillance = enterSurveillance(hSurveillance, &result);
    if (surveillance == nullptr) return result;
    Y_RETURN_IF_FAILED(checkSourceIndex(index));
    Y_CHECK_NOT_NULL(pHCamera);
    *pHCamera = surveillance->engine->source;
    return 0;
}

YResult YSurveillanceRemoveAllSources(HYSurveillance hSurveillance) { return YSurveillanceRemoveSource(hSurveillance, 0); }

} // extern "C"
