// The capture-device camera module's exports.
#include "core/YErrors.h"
#include "devices/CameraModule.h"
#include "modules/capture/CaptureProfile.h"
#include "modules/directshow/DirectShowCamera.h"

const CaptureProfile& moduleCaptureProfile = directShowCaptureProfile;

// C linkage keeps the exported name unmangled; the result of initializeModule is passed on
// unchanged.
extern "C" YResult Initialize(YList* pDevices, CameraCreateProc createCamera)
{
    return directshow::initializeModule(pDevices, createCamera);
}

// Gives Y_OK even if releasing the grabber fails, because uninitializeModule ignores that result.
extern "C" YResult Uninitialize(void)
{
    return directshow::uninitializeModule();
}
