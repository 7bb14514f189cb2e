// The capture-device cameras: one host camera per video input device that lists a video
// format, each driving a capturer of its own over its device, and the module-wide
// grabber that enumerates the devices and keeps the device list alive meanwhile.
#pragma once

#include "devices/CameraModule.h"
#include "modules/capture/GrabberInterfaces.h"
#include "modules/capture/ICapturer2.h"

#include <cstdint>

namespace directshow {

// The per-camera block on the camera's ModuleData.
struct DirectShowCameraData {
    int32_t deviceIndex;               // in the device list; the capturer's one device id
    capture::IBCommonObj* capturerObject; // owned
    capture::ICapturer2* capturer;     // the same object's capturer interface
    Camera* camera;                    // the camera this block belongs to
    YBool automaticSettings;           // AutomaticSettings, applied at every start
};

// How GetFrame waits for a frame set: a sleep between tries, so many tries at most.
struct FramePolling {
    int intervalMilliseconds = 100;
    int tries = 100;
};
// Tests shorten the wait; the module keeps the default.
void setFramePollingForTesting(const FramePolling& polling);

// The two exports.
YResult initializeModule(YList* pDevices, CameraCreateProc createCamera);
YResult uninitializeModule();

// A camera at host-list position for the device, whose formats capabilities describes.
// Fails (leaving *pHCamera NULL) when no format becomes the default.
YResult createDirectShowCamera(YInt32 position, int32_t deviceIndex, capture::IMultipletCapabilities* capabilities,
                               CameraCreateProc createCamera, HCamera* pHCamera);

} // namespace directshow
