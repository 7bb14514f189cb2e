// The Axis camera module's exports.
#include "devices/CameraModule.h"
#include "modules/axis/AxisProfile.h"
#include "modules/rtsp/RtspCamera.h"

extern "C" YResult Initialize(YList* pDevices, CameraCreateProc createCamera)
{
    // Binds the shared RTSP implementation to the Axis profile; the list and creation callback
    // pass through unchanged.
    return RtspCameraInitialize(AxisProfile, pDevices, createCamera);
}

extern "C" YResult Uninitialize(void)
{
    return RtspCameraUninitialize();
}
