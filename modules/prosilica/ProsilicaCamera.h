// The Prosilica GigE cameras that PvAPI finds on the network, each offered as a camera
// with one video format, automatic settings, gain and exposure. Capture runs in PvAPI's
// frame queue with one frame buffer per camera: a frame request waits for PvAPI to fill
// it, hands a copy to the host and gives the buffer back to PvAPI.
#pragma once

#include "devices/CameraModule.h"
#include "platform/vendor/pvapi.h"

#include <chrono>
#include <cstdint>
#include <mutex>

namespace y::prosilica {

// The module data of one camera.
struct ProsilicaCamera {
    uint32_t uniqueId = 0;
    PvHandle handle = nullptr;
    bool open = false;              // handle is open (access 2 after creation, 4 after a start)
    PvFrame frame{};                // PvAPI's frame record; PvAPI keeps its address while it holds it
    uint8_t* buffer = nullptr;      // the frame buffer
    bool bufferHeld = false;        // PvAPI may still write buffer: queued and not given back
    bool captureStarted = false;    // a start succeeded and no stop ran since
    std::mutex frameMutex;          // a frame request's use of the buffer against a stop on another thread
    HYImage image = nullptr;        // wrapper over buffer, made at the first frame of a capture
    YPixelFormat pixelFormat = 0;   // ypfGrayscale or ypfRgb
    uint32_t bytesPerPixel = 0;
    char savedPixelFormat[16] = {}; // the camera's PixelFormat before the first start
    PvCameraInfo info{};
};

inline ProsilicaCamera* dataOf(Camera* camera)
{
    return static_cast<ProsilicaCamera*>(camera->ModuleData);
}

// How many cameras the module lists, and how long a frame request waits for PvAPI.
inline constexpr uint32_t maxCameras = 10;
inline constexpr uint32_t frameTimeoutMs = 1000;

// The module's Initialize. discoveryWait is the pause for the cameras on the network to
// answer between the library's start-up and the camera list (3 s in the shipped module).
YResult initializeModule(YList* pDevices, CameraCreateProc createCamera, std::chrono::milliseconds discoveryWait);
YResult uninitializeModule();

// Creates the camera of one listed record at index of the host list; on failure
// *pHCamera is NULL and the host frees the camera it made.
YResult ProsilicaCreateCamera(const PvCameraInfo* info, CameraCreateProc createCamera, YInt32 index,
                              HCamera* pHCamera);

// The camera's own video format: its size, and its frame rate when it runs at a fixed
// rate (-1.0 otherwise).
YResult readVideoFormat(PvHandle handle, VideoFormat* format);

// Records "message" with -1 when the PvAPI result is a failure; returns 0 or -1.
YResult pvCheck(int32_t pvResult, const YWChar* message);

// The frame buffer: released at once when PvAPI gave it back, else kept until the
// camera is closed.
void releaseBuffer(ProsilicaCamera* data);

// The slots.
extern "C" {
YResult ProsilicaStartCapturing(HCamera hCamera);
YResult ProsilicaStopCapturing(HCamera hCamera);
YResult ProsilicaGetFrame(HCamera hCamera, HYImage* pHImage, CameraCreateImageProc createImage);
YResult ProsilicaFreeCamera(HCamera hCamera);
YResult ProsilicaGetAutomaticSettings(void* moduleData, YBool* pValue);
YResult ProsilicaSetAutomaticSettings(void* moduleData, YBool* pValue);
YResult ProsilicaGetGain(void* moduleData, YUInt32* pValue);
YResult ProsilicaSetGain(void* moduleData, YUInt32* pValue);
YResult ProsilicaGetGainMin(void* moduleData, YUInt32* pValue);
YResult ProsilicaGetGainMax(void* moduleData, YUInt32* pValue);
YResult ProsilicaGetExposure(void* moduleData, YUInt32* pValue);
YResult ProsilicaSetExposure(void* moduleData, YUInt32* pValue);
YResult ProsilicaGetExposureMin(void* moduleData, YUInt32* pValue);
YResult ProsilicaGetExposureMax(void* moduleData, YUInt32* pValue);
}

// Stops a capture that runs (ProsilicaCapture.cpp); 0 when none runs.
YResult stopCapturing(ProsilicaCamera* data);

} // namespace y::prosilica
