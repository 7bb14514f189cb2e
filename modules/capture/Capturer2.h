// The capturer: one grabber and one frame queue per camera, frame sets pulled by the
// caller or pushed to a callback by the capturer's own thread.
//
// Threads: grabbers call OnFrame on their own threads; everything else runs on the
// caller's thread, apart from the callback thread while it runs (then the only
// consumer). Setup, Start, Stop and Teardown happen while no grabber delivers, and each
// grabber's StopGrabbing returns only after its last OnFrame.
#pragma once

#include "modules/capture/BSimpleEnumerator.h"
#include "modules/capture/FrameQueue.h"
#include "modules/capture/ICapturer2.h"
#include "platform/event.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace capture {

class Capturer2 final : public ICapturer2,
                        public IVideoCallback,
                        public ICameraFrameProcessor,
                        public IBCommonObj,
                        public ICapturer2Utilities {
public:
    Capturer2();
    Capturer2(const Capturer2&) = delete;
    Capturer2& operator=(const Capturer2&) = delete;
    ~Capturer2();

    // IBCommon, alike on every interface.
    void Destroy(int flags) override;
    const char* GetName() override { return "ICapturer2"; }
    const char* GetVersion() override { return "2.0"; }
    const char* GetErrorDescription(int code) override;
    const char* GetLastErrorDescription() override;
    int GetLastError() override { return lastError_; }

    // IBCommonObj: "ICapturer2", "ICapturer2Utilities" and "Enumerator".
    IBCommon* QueryInterface(const char* name) override;
    int Release() override;

    // ICapturer2
    void SetupWithFormats(int count, const int* deviceIds, const int* rowIndices, const int* formatIndices,
                          ICameraFrameProcessor* const* processors) override;
    void Setup(int count, const int* deviceIds, float rate, const int* widths, const int* heights,
               ICameraFrameProcessor* const* processors) override;
    void Setup(int count, const int* deviceIds, float rate, const int* widths, const int* heights) override;
    void Setup(int count, const int* deviceIds, float rate, int width, int height) override;
    void Setup(int count, float rate, int width, int height) override;
    void Setup(int count) override;
    void Teardown() override;
    void SetGrabberFactory(GrabberFactory factory, void* userData) override;
    bool SetFrameCallbacks(int count, const FrameCallback* callbacks, void* const* userData) override;
    bool SetFrameProcessors(int count, ICameraFrameProcessor* const* processors) override;
    int SetProperty(int camera, int deviceId, int propertyId, int value, int flags) override;
    int GetProperty(int camera, int deviceId, int propertyId, int* value, int* flags) override;
    int GetPropertyRange(int camera, int deviceId, int propertyId, int* minimum, int* maximum, int* step,
                         int* defaultValue, int* capabilityFlags) override;
    int GetCameraCount() override { return cameraCount_; }
    int GetDeviceCount() override;
    IMultipletCapabilities* GetDeviceCapabilities(int device) override;
    FramePlaneFormat* GetFrameFormat(int camera, int plane) override;
    uint8_t* GetFramePlane(int camera, int plane) override;
    HYImage GetFrameImage(int camera, int plane) override;
    bool GrabFrameSet() override;
    bool ReleaseFrameSet() override;
    bool Start() override;
    bool Stop() override;
    bool Reserved1() override { return fail(capturerNotImplemented); }
    bool Reserved2() override { return fail(capturerNotImplemented); }
    bool StartWithHandler(IFrameSetHandler* handler) override;
    bool StartWithCallback(FrameSetCallback callback, void* userData) override;
    bool StopCallbacks() override;
    int InitializeCom() override;
    int UninitializeCom() override;
    bool ReleaseFrameSetQuietly() override;

    // IVideoCallback: a grabber's frame, on the grabber's thread.
    void OnFrame(IFrameImageData* frame) override;

    // ICameraFrameProcessor: the capturer's own processing (FrameConversion.h).
    bool ProcessFrame(IFrameImageData* destination, IFrameImageData* source) override;
    bool Begin(int, int) override { return false; }
    bool End() override { return false; }

    // ICapturer2Utilities
    int64_t GetPerformanceCounter() override;
    int64_t GetPerformanceFrequency() override;

private:
    enum class GrabOutcome { taken, noFrames, selectTimedOut, stopped };
    // Opens camera i's grabber the way the setup at hand asks; negative for failure.
    using GrabberOpener = std::function<int(IVideoGrabber2* grabber, int camera)>;
    using CameraStatus = std::array<int32_t, maxCameras>;

    struct CallbackThread {
        FrameSetCallback callback = nullptr;
        void* userData = nullptr;
        IFrameSetHandler* handler = nullptr;
        std::unique_ptr<platform::Event> startEvent;
        std::unique_ptr<platform::Event> stopEvent;
        std::thread thread;
        std::atomic<bool> running{false};
    };

    // Records code as the last result; true (failure).
    bool fail(int32_t code)
    {
        lastError_ = code;
        return true;
    }
    [[noreturn]] void failSetup(int32_t code, const CameraStatus& status);

    // Setup (Capturer2Setup.cpp).
    void checkSetupAllowed(int count, std::initializer_list<const int*> arrays);
    void openCameras(ICameraFrameProcessor* const* processors, const GrabberOpener& open);
    IBCommonObj* makeGrabber(bool* factoryRaised);
    IBCommonObj* cachedGrabber(bool* factoryRaised);
    template <class Interface>
    Interface* cachedGrabberInterface(const char* name, bool* factoryRaised);
    IVideoGrabber2Properties* propertiesOf(int camera);
    IVideoGrabber2* grabberOf(int camera);
    ICameraFrameProcessor* processorOf(int camera);
    FrameCallback frameCallbackOf(int camera, void** userData);
    int cameraOfSource(int64_t source);

    // Frame sets (Capturer2FrameSets.cpp).
    GrabOutcome grabFrameSet(int64_t tolerance, platform::Event* stopEvent);
    bool tryToTakeFrameSet();
    void unselectAll();
    IFrameImageData* heldFrame(int camera);
    IFrameImageData* heldFramePlane(int camera, int plane, int64_t* offset);
    void releaseHeldFrameSet();
    void stopCapture();
    int32_t rateUnits();

    // Callback thread (Capturer2Callbacks.cpp).
    bool startCallbackThread(FrameSetCallback callback, void* userData, IFrameSetHandler* handler);
    void runCallbackThread();
    void endCallbackThread();

    std::atomic<int32_t> cameraCount_{0};
    int32_t openedCount_ = 0;
    std::array<int32_t, maxCameras> idToIndex_;
    std::vector<int32_t> deviceIds_;
    std::vector<int32_t> widths_;
    std::vector<int32_t> heights_;
    float frameRate_ = 1.0f;
    std::vector<std::unique_ptr<FrameQueue>> queues_;
    std::vector<IBCommonObj*> grabbers_;
    std::vector<ICameraFrameProcessor*> processors_;
    bool processorsInstalled_ = false;
    std::vector<FrameCallback> frameCallbacks_;
    std::vector<void*> frameCallbackData_;
    bool frameCallbacksInstalled_ = false;
    std::vector<IFrameImageData*> frameSet_; // held by the consumer; empty when none
    platform::Event newFrameEvent_{platform::EventReset::manual};
    std::atomic<bool> capturing_{false};
    CallbackThread callbackThread_;
    BSimpleEnumerator enumerator_{"ICapturer2", "2.0", {"ICapturer2"}};
    GrabberFactory grabberFactory_;
    void* grabberFactoryData_ = nullptr;
    IBCommonObj* cachedGrabber_ = nullptr;
    std::atomic<int32_t> lastError_{0};
};

} // namespace capture
