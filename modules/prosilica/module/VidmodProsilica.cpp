// The Prosilica camera module's exports.
#include "core/YErrors.h"
#include "devices/CameraModule.h"
#include "modules/prosilica/ProsilicaCamera.h"

// How long the cameras on the network get to answer before they are listed; test builds
// of the module shorten it.
#ifndef VIGILUX_PROSILICA_DISCOVERY_WAIT_MS
#define VIGILUX_PROSILICA_DISCOVERY_WAIT_MS 3000
#endif

extern "C" YResult Initialize(YList* pDevices, CameraCreateProc createCamera)
{
    return y::prosilica::initializeModule(pDevices, createCamera,
                                          std::chrono::milliseconds(VIGILUX_PROSILICA_DISCOVERY_WAIT_MS));
}

extern "C" YResult Uninitialize(void)
{
    return y::prosilica::uninitializeModule();
}
