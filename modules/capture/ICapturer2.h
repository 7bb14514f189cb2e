// The capturer's interfaces: it opens one grabber per camera, queues the frames they
// deliver and hands out frame sets, one frame per camera taken around one instant.
//
// Operations that return a bool return true for failure and leave the reason as the last
// result code (GetLastError; 1000 means that no frame set came within the wait). A setup
// that fails is undone and reported by throwing Capturer2SetupError.
#pragma once

#include "modules/capture/GrabberInterfaces.h"

#include <array>
#include <cstdint>
#include <exception>

namespace capture {

// Device ids lie in 0 .. maxCameras − 1, and a setup holds at most maxCameras cameras.
constexpr int maxCameras = 64;

// The capturer's result codes.
enum CapturerResult : int32_t {
    capturerTotalFailure = -3,
    capturerIgnorableFailure = -2,
    capturerFailure = -1,
    capturerOk = 0,
    capturerOutOfMemory = 1,
    capturerBadParameter = 2,
    capturerNotImplemented = 3,
    capturerWrongState = 4,
    capturerAlreadyDone = 6,
    capturerTimeout = 7,
    capturerBadPointer = 8,
    capturerNoFrames = 1000,
};

// Why a setup failed: the result code (also the capturer's last result code) and, per
// camera, -1 for each camera that could not be opened, 0 otherwise.
class Capturer2SetupError : public std::exception {
public:
    Capturer2SetupError(int32_t result, const std::array<int32_t, maxCameras>& cameraStatus)
        : result(result), cameraStatus(cameraStatus)
    {
    }
    const char* what() const noexcept override { return "the capturer could not be set up"; }

    int32_t result;
    std::array<int32_t, maxCameras> cameraStatus;
};

// Makes one grabber per call; NULL when none can be made.
using GrabberFactory = IBCommonObj* (*)(void* userData);
// A per-camera alternative to a processor: fills destination from source; non-zero for
// failure.
using FrameCallback = int (*)(IFrameImageData* destination, IFrameImageData* source, void* userData);
// Receives each frame set on the capturer's callback thread; the set is released after.
using FrameSetCallback = void (*)(IFrameImageData** frames, int count, void* userData);

// The object form of FrameSetCallback, told when capture starts and stops as well.
class IFrameSetHandler {
public:
    virtual void OnFrameSet(IFrameImageData** frames, int count) = 0;
    virtual void OnStart(const int* widths, const int* heights, int count) = 0;
    virtual void OnStop() = 0;

protected:
    ~IFrameSetHandler() = default;
};

class ICapturer2 : public IBCommon {
public:
    // Setup by format choice: each camera's size and rate come from the row and format
    // of its device's capabilities; the capture rate is the lowest known one, at most 15.
    virtual void SetupWithFormats(int count, const int* deviceIds, const int* rowIndices, const int* formatIndices,
                                  ICameraFrameProcessor* const* processors) = 0;
    // Setup; processors NULL means the capturer's own for every camera.
    virtual void Setup(int count, const int* deviceIds, float rate, const int* widths, const int* heights,
                       ICameraFrameProcessor* const* processors) = 0;
    virtual void Setup(int count, const int* deviceIds, float rate, const int* widths, const int* heights) = 0;
    virtual void Setup(int count, const int* deviceIds, float rate, int width, int height) = 0;
    // Device ids 0 .. count − 1.
    virtual void Setup(int count, float rate, int width, int height) = 0;
    // Rate 1.0, 320 × 240.
    virtual void Setup(int count) = 0;
    virtual void Teardown() = 0;
    virtual void SetGrabberFactory(GrabberFactory factory, void* userData) = 0;
    virtual bool SetFrameCallbacks(int count, const FrameCallback* callbacks, void* const* userData) = 0;
    virtual bool SetFrameProcessors(int count, ICameraFrameProcessor* const* processors) = 0;
    // The camera's grabber's property operations; only while capturing.
    virtual int SetProperty(int camera, int deviceId, int propertyId, int value, int flags) = 0;
    virtual int GetProperty(int camera, int deviceId, int propertyId, int* value, int* flags) = 0;
    virtual int GetPropertyRange(int camera, int deviceId, int propertyId, int* minimum, int* maximum, int* step,
                                 int* defaultValue, int* capabilityFlags) = 0;
    virtual int GetCameraCount() = 0;
    // Device queries through a grabber made on demand and kept until teardown.
    virtual int GetDeviceCount() = 0;
    virtual IMultipletCapabilities* GetDeviceCapabilities(int device) = 0;
    // The held frame set's frames.
    virtual FramePlaneFormat* GetFrameFormat(int camera, int plane) = 0;
    virtual uint8_t* GetFramePlane(int camera, int plane) = 0;
    virtual HYImage GetFrameImage(int camera, int plane) = 0;
    virtual bool GrabFrameSet() = 0;
    virtual bool ReleaseFrameSet() = 0;
    virtual bool Start() = 0;
    virtual bool Stop() = 0;
    // Two operations that this capturer does not implement: last result 3, failure.
    virtual bool Reserved1() = 0;
    virtual bool Reserved2() = 0;
    // Capture with the capturer's own thread handing each frame set to the handler or
    // callback; the pull operations refuse meanwhile. StopCallbacks ends it.
    virtual bool StartWithHandler(IFrameSetHandler* handler) = 0;
    virtual bool StartWithCallback(FrameSetCallback callback, void* userData) = 0;
    virtual bool StopCallbacks() = 0;
    virtual int InitializeCom() = 0;
    virtual int UninitializeCom() = 0;
    // ReleaseFrameSet without touching the last result code.
    virtual bool ReleaseFrameSetQuietly() = 0;

protected:
    ~ICapturer2() = default;
};

class ICapturer2Utilities : public IBCommon {
public:
    virtual int64_t GetPerformanceCounter() = 0;
    virtual int64_t GetPerformanceFrequency() = 0;

protected:
    ~ICapturer2Utilities() = default;
};

} // namespace capture
