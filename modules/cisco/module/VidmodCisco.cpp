// The Cisco camera module's exports. libcurl's global state is counted, so this module
// and any other in the process may each start and end it.
#include "core/YCheck.h"
#include "core/YErrors.h"
#include "devices/CameraModule.h"
#include "modules/cisco/CiscoProfile.h"
#include "modules/rtsp/RtspCamera.h"

#include <curl/curl.h>

extern "C" YResult Initialize(YList* pDevices, CameraCreateProc createCamera)
{
    if (curl_global_init(CURL_GLOBAL_ALL) != CURLE_OK) return y::raise(Y_ERROR_FAILED, L"Could not start libcurl");
    YResult result = RtspCameraInitialize(CiscoProfile, pDevices, createCamera);
    // A module whose start fails is unloaded without Uninitialize.
    if (result < 0) curl_global_cleanup();
    return result;
}

extern "C" YResult Uninitialize(void)
{
    curl_global_cleanup();
    return RtspCameraUninitialize();
}
