// The Vista MT camera module's exports.
#include "core/YErrors.h"
#include "devices/CameraModule.h"
#include "modules/vistamt/VistaMTCamera.h"

extern "C" YResult Initialize(YList* pDevices, CameraCreateProc createCamera)
{
    return y::vistamt::initializeModule(pDevices, createCamera);
}

// The module holds nothing globally.
extern "C" YResult Uninitialize(void)
{
    return Y_OK;
}
