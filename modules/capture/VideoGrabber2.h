// VideoGrabber2: one capture device of the module's device list at a time, run through
// a graph of device filter → (converters the graph inserts) → the sample-tapping filter
// → null renderer, handing every 24-bit sample to the callback given at open as a frame
// that lives only for the call and points into the sample (no copy).
//
// Threads: frames arrive on the graph's streaming thread; everything else runs on the
// caller's. Opening and closing take the device list's mutex, so cameras may be set up
// and torn down on different threads.
#pragma once

#include "modules/capture/BSimpleEnumerator.h"
#include "modules/capture/GrabberInterfaces.h"
#include "modules/capture/GrabberUtilities.h"
#include "modules/capture/ProxyTransform.h"
#include "modules/capture/DeviceList.h"
#include "platform/media/capture_interfaces.h"
#include "platform/media/com_ptr.h"

namespace capture {

class VideoGrabber2 final : public IVideoGrabber2,
                           public IBCommonObj,
                           public GrabberUtilities,
                           public IVideoGrabber2Properties,
                           public IVideoGrabber2Capabilities {
public:
    // Attaches to the device list (enumerating the devices for the first grabber);
    // throws the int -1 when the devices cannot be enumerated. The profile says how
    // devices are opened and how strictly results are read.
    explicit VideoGrabber2(const CaptureProfile& profile = moduleCaptureProfile);
    VideoGrabber2(const VideoGrabber2&) = delete;
    VideoGrabber2& operator=(const VideoGrabber2&) = delete;
    ~VideoGrabber2();

    // A new grabber, or NULL when it cannot be made; never throws.
    static VideoGrabber2* create(const CaptureProfile& profile = moduleCaptureProfile);

    // IBCommon, alike on every interface.
    void Destroy(int flags) override;
    const char* GetName() override { return "IVideoGrabber2"; }
    const char* GetVersion() override { return "2.0"; }
    const char* GetErrorDescription(int) override { return errorText; }
    const char* GetLastErrorDescription() override { return errorText; }
    int GetLastError() override { return 0; }

    // IBCommonObj: "IVideoGrabber2", "IVideoGrabber2Properties",
    // "IVideoGrabber2Capabilities", "IVideoGrabber2Utilities", "Enumerator".
    IBCommon* QueryInterface(const char* name) override;
    int Release() override;

    // IVideoGrabber2: the device id is the index in the device list. -1 for a device
    // outside the list or in use (or while this grabber has one open), or when the
    // device's format then differs from the request (size; for OpenFormat also rate, and
    // for Open too where the profile asks); -2 when a device opened only now cannot be
    // opened; a failed media-layer step gives its result. A failed open leaves nothing
    // behind.
    int OpenFormat(int deviceId, int rowIndex, int formatIndex, float rate, int width, int height,
                   IVideoCallback* callback) override;
    int Open(int deviceId, int reserved, float rate, int width, int height, IVideoCallback* callback) override;
    int StartGrabbing() override;
    int StopGrabbing() override;
    int PauseGrabbing() override;
    int ResumeGrabbing() override;

    // IVideoGrabber2Properties, known once grabbing started: -1 without both the
    // device's picture and camera controls, -2 when the device refuses the call.
    // Ids 1 .. 10 are picture properties (brightness .. gain), 4096 .. 4102 camera
    // properties (pan .. focus); any other id gives 0 without a call.
    int SetProperty(int deviceId, int propertyId, int value, int flags) override;
    int GetProperty(int deviceId, int propertyId, int* value, int* flags) override;
    int GetPropertyRange(int deviceId, int propertyId, int* minimum, int* maximum, int* step, int* defaultValue,
                         int* capabilityFlags) override;

    // IVideoGrabber2Capabilities
    int GetDeviceCount() override;
    IMultipletCapabilities* GetDeviceCapabilities(int device) override;

private:
    static constexpr const char* errorText = "Err on retreiving err description";

    // What the sample callback needs; its address is the callback's context.
    struct CallbackRecord {
        IVideoCallback* callback = nullptr;
        int64_t source = 0;
    };

    static void onSample(const SampleRef* sample, intptr_t context);

    int open(int deviceId, int formatIndex, float rate, int width, int height, IVideoCallback* callback,
             bool matchRate);
    // result, or -1 for a success other than S_OK where the profile needs exactly S_OK.
    int step(media::HRESULT result) const;
    int createGraph();
    int takeDeviceFilter(const ListedDevice& device);
    media::ComPtr<media::IPin> deviceCapturePin(media::IBaseFilter* device);
    int buildGraph(media::IBaseFilter* device, const DeviceRecord& record);
    void removeDownstream(media::IBaseFilter* filter);
    // Stops, takes the graph apart and frees the device. Holds the list's mutex.
    void closeLocked(DeviceList& list);
    template <class Call>
    int propertyCall(int propertyId, Call call);

    const CaptureProfile& profile_;
    int device_ = -1;
    media::ComPtr<media::IBaseFilter> deviceFilter_;
    media::ComPtr<media::IAMVideoProcAmp> amplifier_;
    media::ComPtr<media::IAMCameraControl> cameraControl_;
    media::ComPtr<ProxyTransform> transform_;
    media::ComPtr<media::IBaseFilter> demultiplexer_; // an HDV graph's; NULL otherwise
    media::ComPtr<media::IGraphBuilder> graph_;
    media::ComPtr<media::ICaptureGraphBuilder2> builder_;
    media::ComPtr<media::IMediaControl> control_;
    CallbackRecord callbackRecord_;
    BSimpleEnumerator enumerator_{"IVideoGrabber2",
                                  "2.0",
                                  {"IVideoGrabber2", "IVideoGrabber2Properties", "IVideoGrabber2Capabilities",
                                   "IVideoGrabber2Utilities"}};
};

} // namespace capture
