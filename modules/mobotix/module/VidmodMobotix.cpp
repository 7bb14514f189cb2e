// The Mobotix camera module's exports.
#include "devices/CameraModule.h"
#include "modules/mobotix/MobotixCamera.h"

// Both exports have C linkage, so their names stay unmangled, and both return the module's result
// unchanged.
extern "C" YResult Initialize(YList* pDevices, CameraCreateProc createCamera)
{
    return MobotixInitialize(pDevices, createCamera);
}

extern "C" YResult Uninitialize(void)
{
    return MobotixUninitialize();
}
