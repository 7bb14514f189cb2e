// The Pixord camera module's exports.
#include "devices/CameraModule.h"
#include "modules/pixord/PixordProfile.h"
#include "modules/rtsp/RtspCamera.h"

// Hands the shared RTSP start-up the profile, the only part specific to this module.
extern "C" YResult Initialize(YList* pDevices, CameraCreateProc createCamera)
{
    return RtspCameraInitialize(PixordProfile, pDevices, createCamera);
}

// The shared shutdown needs no profile.
extern "C" YResult Uninitialize(void)
{
    return RtspCameraUninitialize();
}
