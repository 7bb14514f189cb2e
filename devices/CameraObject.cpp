// The camera type: creation by the host for a module, and freeing.
#include "devices/CameraInternal.h"

#include "core/YCheck.h"
#include "core/YObjectInternal.h"

using y::devices::cameraOf;

Y_DEFINE_TYPE(Camera, YObjectTypeDescriptor, Y_FALSE, Camera, CameraFree, 0, nullptr, &y::devices::cameraParameterBlock)

extern "C" {

YResult CameraCreate(HCamera* ppCamera)
{
    if (ppCamera == nullptr) return y::raiseNull(L"ppCamera");
    *ppCamera = nullptr;
    HYObject hCamera = nullptr;
    Y_RETURN_IF_FAILED(YObjectCreateInstance(CameraTypeDescriptor(), &hCamera));
    YResult result = CameraReset(hCamera);
    if (result < 0) {
        YObjectFree(hCamera);
        return result;
    }
    // Its own owner: a generic free of the handle does nothing; the camera manager frees it.
    hCamera->owner = hCamera;
    *ppCamera = hCamera;
    return Y_OK;
}

void CameraFree(HCamera hCamera)
{
    Camera* camera = cameraOf(hCamera);
    if (camera->FreeCamera != nullptr) camera->FreeCamera(hCamera);
    YObjectFreeInstance(hCamera);
}

} // extern "C"
