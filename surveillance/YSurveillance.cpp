// The engine object: its type, creation and dispose, and the running-state query.
#include "surveillance/SurveillanceInternal.h"

#include "core/YCheck.h"
#include "core/YObjectInternal.h"
#include "devices/CameraMan.h"

#include <new>

namespace {

void freeSurveillance(HYObject hSurveillance);

} // namespace

Y_DEFINE_TYPE(YSurveillance, YObjectTypeDescriptor, Y_FALSE, Surveillance, freeSurveillance, 0, nullptr,
              &surveillanceParameterBlock)

namespace {

// The steps of creation after the instance: run-time parts, defaults, the camera
// manager's reference, the dispatcher and the stages. A failure leaves what dispose frees.
YResult buildSurveillance(HYSurveillance hSurveillance)
{
    Surveillance* surveillance = surveillanceOf(hSurveillance);
    surveillance->engine = new (std::nothrow) SurveillanceEngine();
    if (surveillance->engine == nullptr) return y::raise(Y_ERROR_OUT_OF_MEMORY);
    SurveillanceEngine& engine = *surveillance->engine;
    SurveillanceWriteDefaults(surveillance);
    Y_RETURN_IF_FAILED(CameraManInitialize());
    engine.holdsCameraMan = true;
    Y_RETURN_IF_FAILED(EventDispatcherInit(&engine.dispatcher, hSurveillance,
                                           &surveillance->Extraction.EnrollmentTemplateSize,
                                           &surveillance->Extraction.IdentificationTemplateSize));
    return SurveillanceBuildStages(surveillance);
}

void freeSurveillance(HYObject hSurveillance)
{
    Surveillance* surveillance = surveillanceOf(hSurveillance);
    if (SurveillanceEngine* engine = surveillance->engine) {
        SurveillanceStop(surveillance);
        // A run that stopped itself may have left its stop thread behind, which must be
        // done with the engine before it goes.
        SurveillanceJoinStopThreads(*engine);
        if (engine->holdsCameraMan) CameraManUninitialize();
        SurveillanceFreeStages(surveillance);
        EventDispatcherFree(&engine->dispatcher);
        delete engine; // the watch list with its nodes, and the engine lock
        surveillance->engine = nullptr;
    }
    YObjectFreeInstance(hSurveillance);
}

} // namespace

Surveillance* enterSurveillance(HYSurveillance hSurveillance, YResult* pResult, bool clearError)
{
    if (clearError) YErrorClear();
    *pResult = y::checkHandle(hSurveillance, YSurveillanceTypeDescriptor(), L"hSurveillance");
    return *pResult < 0 ? nullptr : surveillanceOf(hSurveillance);
}

bool surveillanceStarted(const Surveillance* surveillance)
{
    const SurveillanceEngine* engine = surveillance->engine;
    return engine != nullptr && engine->started.load(std::memory_order_acquire);
}

extern "C" {

HYType YSurveillanceGetType(void) { return YSurveillanceTypeDescriptor(); }

YResult YSurveillanceCreate(HYSurveillance* pHSurveillance)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(pHSurveillance);
    *pHSurveillance = nullptr;
    HYObject hSurveillance = nullptr;
    Y_RETURN_IF_FAILED(YObjectCreateInstance(YSurveillanceTypeDescriptor(), &hSurveillance));
    const YResult result = buildSurveillance(hSurveillance);
    if (result < 0) {
        YObjectFree(hSurveillance);
        return result;
    }
    *pHSurveillance = hSurveillance;
    return 0;
}

YResult YSurveillanceIsRunning(HYSurveillance hSurveillance, YBool* pValue)
{
    YResult result = 0;
    const Surveillance* surveillance = enterSurveillance(hSurveillance, &result);
    if (surveillance == nullptr) return result;
    Y_CHECK_NOT_NULL(pValue);
    *pValue = surveillanceStarted(surveillance) ? Y_TRUE : Y_FALSE;
    return 0;
}

} // extern "C"
