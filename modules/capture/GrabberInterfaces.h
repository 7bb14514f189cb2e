// What the capturer and a grabber see of each other. A grabber is a library object
// (BCommon.h) that answers "IVideoGrabber2", "IVideoGrabber2Properties",
// "IVideoGrabber2Capabilities", "IVideoGrabber2Utilities" and "Enumerator"; it hands
// every frame it receives, on its own thread, to the IVideoCallback given at open.
#pragma once

#include "modules/capture/BCommon.h"
#include "modules/capture/FrameImageData.h"
#include "modules/capture/MultipletCapabilities.h"

#include <cstdint>

namespace capture {

// Called by a grabber for every frame it receives, on the grabber's thread. The frame
// lives only for the call.
class IVideoCallback {
public:
    virtual void OnFrame(IFrameImageData* frame) = 0;

protected:
    ~IVideoCallback() = default;
};

// Turns a grabber's transient frame into the frame that the capturer queues.
class ICameraFrameProcessor {
public:
    // True when the frame could not be processed (it is then dropped).
    virtual bool ProcessFrame(IFrameImageData* destination, IFrameImageData* source) = 0;
    virtual bool Begin(int width, int height) = 0;
    virtual bool End() = 0;

protected:
    ~ICameraFrameProcessor() = default;
};

// Negative results mean failure.
class IVideoGrabber2 : public IBCommon {
public:
    virtual int OpenFormat(int deviceId, int rowIndex, int formatIndex, float rate, int width, int height,
                           IVideoCallback* callback) = 0;
    virtual int Open(int deviceId, int reserved, float rate, int width, int height, IVideoCallback* callback) = 0;
    virtual int StartGrabbing() = 0;
    // Returns only after the grabber's last call of OnFrame has returned.
    virtual int StopGrabbing() = 0;
    virtual int PauseGrabbing() = 0;
    virtual int ResumeGrabbing() = 0;

protected:
    ~IVideoGrabber2() = default;
};

class IVideoGrabber2Utilities : public IBCommon {
public:
    virtual int64_t GetPerformanceCounter() = 0;
    virtual int64_t GetPerformanceFrequency() = 0;
    // A new empty frame.
    virtual IFrameImageData* NewFrame() = 0;
    // Initialise and uninitialise the media layer on the calling thread unless the
    // flag's low byte is set; InitializeCom gives 1 when that fails.
    virtual int InitializeCom(int flag) = 0;
    virtual int UninitializeCom(int flag) = 0;

protected:
    ~IVideoGrabber2Utilities() = default;
};

// Device properties by the capture library's property ids; flags 1 automatic, 2 manual.
class IVideoGrabber2Properties : public IBCommon {
public:
    virtual int SetProperty(int deviceId, int propertyId, int value, int flags) = 0;
    virtual int GetProperty(int deviceId, int propertyId, int* value, int* flags) = 0;
    virtual int GetPropertyRange(int deviceId, int propertyId, int* minimum, int* maximum, int* step,
                                 int* defaultValue, int* capabilityFlags) = 0;

protected:
    ~IVideoGrabber2Properties() = default;
};

class IVideoGrabber2Capabilities : public IBCommon {
public:
    virtual int GetDeviceCount() = 0;
    // A new description of the device's formats, or NULL; the caller releases it.
    virtual IMultipletCapabilities* GetDeviceCapabilities(int device) = 0;

protected:
    ~IVideoGrabber2Capabilities() = default;
};

} // namespace capture
