// The iris camera type: creation for a module, freeing, its one parameter and the
// capture operations.
#include "devices/IrisCameraMan.h"

#include "core/YCheck.h"
#include "core/YObjectInternal.h"
#include "core/YParametersInternal.h"
#include "core/YStrings.h"
#include "devices/CameraInternal.h"
#include "images/YImageCopy.h"

using y::devices::passUpSlotResult;

namespace {

IrisCamera* irisCameraOf(HIrisCamera hIrisCamera) { return y::instanceOf<IrisCamera>(hIrisCamera); }

// A camera whose Id was not set reads as an empty id.
const YWChar* idOf(const IrisCamera* camera) { return camera->Id != nullptr ? camera->Id : L""; }

YWChar dummyText[] = L"Dummy";
// Needs static storage, because the constexpr parameter list below refers to this variable.
YWChar* dummyValue = dummyText;

constexpr auto rootMembers = y::parameterList<IrisCamera>(
    y::staticParameter<IrisCamera, ypvtString>(IRIS_CAMERA_PARAMETER_DUMMY, L"Dummy", dummyValue).readOnly());

// Shared by the public stop and the parameter reset. A camera without a stop slot is reported as
// not implemented even when it is idle; otherwise an idle camera succeeds without the module being
// called. If the module fails to stop, the camera still counts as capturing and the stop can be
// tried again.
YResult stopCapturing(IrisCamera* camera)
{
    if (camera->StopCapturing == nullptr) return y::raise(Y_ERROR_NOT_IMPLEMENTED);
    if (!camera->IsCapturing) return Y_OK;
    Y_RETURN_IF_FAILED(passUpSlotResult(camera->StopCapturing(&camera->base)));
    camera->IsCapturing = Y_FALSE; // only once the module stopped
    return Y_OK;
}

// A reset ends a running capture, whereas setting or copying parameters is refused during one.
YResult IrisCameraResetParameters(HYObject hIrisCamera)
{
    if (hIrisCamera == nullptr) return Y_OK; // the static parameter has nothing to reset
    return stopCapturing(irisCameraOf(hIrisCamera));
}

// Without a handle there is no camera that could be capturing, so the check passes.
YResult IrisCameraCheckSetParameter(HYObject hIrisCamera, YInt32 /*part*/, YParameterId /*parameterId*/)
{
    if (hIrisCamera == nullptr || !irisCameraOf(hIrisCamera)->IsCapturing) return Y_OK;
    return y::raise(Y_ERROR_INVALID_OPERATION, L"Cannot set parameter while iris camera is capturing");
}

// Only the destination must be idle; the source is not looked at.
YResult IrisCameraCheckCopyParameters(HYObject hDstIrisCamera, HYObject /*hSrcIrisCamera*/)
{
    if (!irisCameraOf(hDstIrisCamera)->IsCapturing) return Y_OK;
    return y::raise(Y_ERROR_INVALID_OPERATION, L"Cannot copy parameters while iris camera is capturing");
}

constexpr YParameterDescriptor parameterRoot = y::parameterRoot(rootMembers);
constexpr YParameterBlock parameterBlock = y::parameterBlock(
    &parameterRoot, IrisCameraResetParameters, IrisCameraCheckSetParameter, IrisCameraCheckCopyParameters);

// Stops the module, lets it release its own part, then frees the instance, which both slots still
// receive. The stop slot is called directly, not through stopCapturing, so a missing slot raises
// no error and a failing stop does not keep the camera from being freed.
void IrisCameraFree(HYObject hIrisCamera)
{
    IrisCamera* camera = irisCameraOf(hIrisCamera);
    if (camera->IsCapturing && camera->StopCapturing != nullptr) camera->StopCapturing(hIrisCamera);
    if (camera->FreeCamera != nullptr) camera->FreeCamera(hIrisCamera);
    YObjectFreeInstance(hIrisCamera);
}

} // namespace

Y_DEFINE_TYPE(IrisCamera, YObjectTypeDescriptor, Y_FALSE, IrisCamera, IrisCameraFree, 0, nullptr, &parameterBlock)

extern "C" {

// Sets neither an Id nor the capture slots, so the functions below treat an absent slot as not
// implemented.
YResult IrisCameraCreate(HIrisCamera* ppIrisCamera)
{
    Y_CHECK_NOT_NULL(ppIrisCamera);
    *ppIrisCamera = nullptr;
    HYObject hIrisCamera = nullptr;
    Y_RETURN_IF_FAILED(YObjectCreateInstance(IrisCameraTypeDescriptor(), &hIrisCamera));
    // Its own owner: a generic free of the handle does nothing; the manager frees it.
    hIrisCamera->owner = hIrisCamera;
    irisCameraOf(hIrisCamera)->createImage = YImageCreateFromData;
    *ppIrisCamera = hIrisCamera;
    return Y_OK;
}

YResult IrisCameraGetIdW(HIrisCamera hIrisCamera, YWChar* szValue)
{
    YErrorClear();
    Y_CHECK_HANDLE(hIrisCamera, IrisCameraTypeDescriptor());
    return YStringCopyW(idOf(irisCameraOf(hIrisCamera)), szValue);
}

YResult IrisCameraGetIdA(HIrisCamera hIrisCamera, char* szValue)
{
    YErrorClear();
    Y_CHECK_HANDLE(hIrisCamera, IrisCameraTypeDescriptor());
    return YStringWToAnsi(idOf(irisCameraOf(hIrisCamera)), szValue);
}

YResult IrisCameraIsCapturing(HIrisCamera hIrisCamera, YBool* pValue)
{
    YErrorClear();
    Y_CHECK_HANDLE(hIrisCamera, IrisCameraTypeDescriptor());
    Y_CHECK_NOT_NULL(pValue);
    *pValue = irisCameraOf(hIrisCamera)->IsCapturing;
    return Y_OK;
}

// NULL is accepted for an idle camera, but IrisCameraStartCapturing then refuses to start.
YResult IrisCameraSetIrisesAcquiredCallback(HIrisCamera hIrisCamera, IrisesAcquiredProc callback, void* parameter)
{
    YErrorClear();
    Y_CHECK_HANDLE(hIrisCamera, IrisCameraTypeDescriptor());
    IrisCamera* camera = irisCameraOf(hIrisCamera);
    // The module may be calling the callback right now.
    if (camera->IsCapturing)
        return y::raise(Y_ERROR_INVALID_OPERATION, L"Cannot set IrisesAcquiredCallback while iris camera is capturing");
    camera->IrisesAcquiredCallback = callback;
    camera->CallbackParameter = parameter;
    return Y_OK;
}

YResult IrisCameraStartCapturing(HIrisCamera hIrisCamera)
{
    YErrorClear();
    Y_CHECK_HANDLE(hIrisCamera, IrisCameraTypeDescriptor());
    IrisCamera* camera = irisCameraOf(hIrisCamera);
    // Checked first, so a camera with no callback gets this error even if its module has no start
    // slot.
    if (camera->IrisesAcquiredCallback == nullptr)
        return y::raise(Y_ERROR_INVALID_OPERATION, L"IrisesAcquiredCallback is not set");
    if (camera->IsCapturing) return y::raise(Y_ERROR_INVALID_OPERATION, L"Device is already capturing");
    if (camera->StartCapturing == nullptr) return y::raise(Y_ERROR_NOT_IMPLEMENTED);
    Y_RETURN_IF_FAILED(passUpSlotResult(camera->StartCapturing(hIrisCamera)));
    // Set only after the module has started, so a failed start leaves the camera idle. A callback
    // that arrives during the start call still sees IsCapturing as false.
    camera->IsCapturing = Y_TRUE;
    return Y_OK;
}

YResult IrisCameraStopCapturing(HIrisCamera hIrisCamera)
{
    YErrorClear();
    Y_CHECK_HANDLE(hIrisCamera, IrisCameraTypeDescriptor());
    return stopCapturing(irisCameraOf(hIrisCamera));
}

// A single capture made inside this call. IsCapturing is not set for it, and it is refused while a
// started capture runs.
YResult IrisCameraCapture(HIrisCamera hIrisCamera, void* argument1, void* argument2)
{
    YErrorClear();
    Y_CHECK_HANDLE(hIrisCamera, IrisCameraTypeDescriptor());
    // With nothing to capture into, the call succeeds at once, even for a capturing camera or one
    // without a Capture slot.
    if (argument1 == nullptr && argument2 == nullptr) return Y_OK;
    IrisCamera* camera = irisCameraOf(hIrisCamera);
    if (camera->IsCapturing) return y::raise(Y_ERROR_INVALID_OPERATION, L"Iris camera is already capturing");
    if (camera->Capture == nullptr) return y::raise(Y_ERROR_NOT_IMPLEMENTED);
    // The push callback is withheld while the module captures on the caller's behalf.
    IrisesAcquiredProc callback = camera->IrisesAcquiredCallback;
    void* parameter = camera->CallbackParameter;
    camera->IrisesAcquiredCallback = nullptr;
    camera->CallbackParameter = nullptr;
    // The result is kept until the callback and its parameter are back in place, so a failed
    // capture restores them too.
    YResult result = camera->Capture(hIrisCamera, argument1, argument2);
    camera->IrisesAcquiredCallback = callback;
    camera->CallbackParameter = parameter;
    return passUpSlotResult(result);
}

// Unlike IrisCameraCapture, it passes NULL arguments on, does not look at IsCapturing and leaves
// the push callback in place; what to accept is left to the module.
YResult IrisCameraCaptureDirect(HIrisCamera hIrisCamera, void* argument1, void* argument2)
{
    YErrorClear();
    Y_CHECK_HANDLE(hIrisCamera, IrisCameraTypeDescriptor());
    IrisCamera* camera = irisCameraOf(hIrisCamera);
    if (camera->CaptureDirect == nullptr) return y::raise(Y_ERROR_NOT_IMPLEMENTED);
    return passUpSlotResult(camera->CaptureDirect(hIrisCamera, argument1, argument2));
}

} // extern "C"
