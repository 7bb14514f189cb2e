// The Vista MT camera: the one device that the Vista MT client library opens, offered as
// a camera with the device's resolutions as video formats. A capture thread reads whole
// frames into one image, turned upright; a frame request takes the image, turns it from
// B, G, R into R, G, B order and hands a copy to the host.
#pragma once

#include "devices/CameraModule.h"
#include "platform/event.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace y::vistamt {

// The module data of one camera.
struct VistaMTCamera {
    Camera* camera = nullptr;
    YBool automaticSettings = 1;  // the AutomaticSettings parameter
    YInt32 resolutionCount = 0;   // device control 35, read at creation
    YInt32 exposureMode = 1;      // written to control 1: 2 automatic, 0 manual
    YInt32 exposureBase = 0;      // control 16, read once when first needed
    YInt32 exposureDivisor = 60;
    YInt32 exposureValue = 0;     // exposureBase / exposureDivisor, written to control 42
    YInt32 window[4] = {};        // controls 31..34
    std::chrono::milliseconds captureWait{5}; // pause of the capture thread after each frame

    // Capture. The device is open and the thread runs from a start to its stop.
    bool capturing = false;
    std::thread captureThread;
    platform::Event stopEvent{platform::EventReset::manual};
    platform::Event frameReady{platform::EventReset::automatic};       // a frame waits in image
    platform::Event bufferFree{platform::EventReset::automatic, true}; // the thread may write image
    std::atomic<bool> captureEnded{false}; // no more frames will come (failed read or stop)
    std::mutex imageMutex;                 // a frame request's use of image against its release
    HYImage image = nullptr;               // ypfRgb, the current format's size, made at each start
};

inline VistaMTCamera* dataOf(Camera* camera)
{
    return static_cast<VistaMTCamera*>(camera->ModuleData);
}

// How long a frame request waits for the capture thread before it gives up.
inline constexpr std::chrono::milliseconds frameWait{1000};

// The module's Initialize: offers the device, when one opens, as the camera at index
// pDevices->Count.
YResult initializeModule(YList* pDevices, CameraCreateProc createCamera);

// Creates the camera (index in the host list, device name); on failure *pHCamera is NULL
// and the host frees the camera it made.
YResult VistaMTCreateCamera(YInt32 index, const YWChar* deviceName, CameraCreateProc createCamera,
                            HCamera* pHCamera);

// The slots.
extern "C" {
YResult VistaMTStartCapturing(HCamera hCamera);
YResult VistaMTStopCapturing(HCamera hCamera);
YResult VistaMTGetFrame(HCamera hCamera, HYImage* pHImage, CameraCreateImageProc createImage);
YResult VistaMTFreeCamera(HCamera hCamera);
YResult VistaMTGetAutomaticSettings(void* moduleData, YBool* pValue);
YResult VistaMTSetAutomaticSettings(void* moduleData, YBool* pValue);
}

// Device controls (VistaMTControls.cpp).
void VistaMTApplyControls(VistaMTCamera* data);
void VistaMTApplyWindowControls(VistaMTCamera* data);
void VistaMTApplyExposureMode(VistaMTCamera* data, YBool automatic);
// A numeric control's value, 0 when it cannot be read.
YInt32 readControl(YInt32 id);
void writeControl(YInt32 id, YInt32 value);

// The capture thread (VistaMTCapture.cpp).
void VistaMTCaptureThread(VistaMTCamera* data);
// Stops a capture that runs, whatever the host's flag says; nothing when none runs.
void stopForFree(VistaMTCamera* data);

} // namespace y::vistamt
