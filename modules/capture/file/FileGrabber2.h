// FileGrabber2: one media file read through a filter graph that ends in the
// sample-tapping filter and a null renderer, delivering every decoded 24-bit RGB
// frame to the capturer that opened it. It plays the file in real time (running mode,
// the default) or delivers single frames on seeks (suspended mode).
//
// Threads: frames arrive on the graph's streaming thread; everything else runs on the
// caller's thread. A suspended-mode seek blocks its caller until the graph has
// delivered the frame and paused at the seek's stop (2000 ms at most).
#pragma once

#include "modules/capture/BSimpleEnumerator.h"
#include "modules/capture/GrabberInterfaces.h"
#include "modules/capture/GrabberUtilities.h"
#include "modules/capture/ProxyTransform.h"
#include "modules/capture/file/FileInterfaces.h"
#include "platform/event.h"
#include "platform/media/com_ptr.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace capture {

// The largest frame a media file may have: what a FramePlaneFormat describes.
constexpr int maxMediaFileWidth = maxPlaneWidth;
constexpr int maxMediaFileHeight = maxPlaneHeight;

// What a grabber keeps about its file.
struct MediaFileRecord {
    bool opened = false; // opened by a capturer
    double frameRate = 25;
    int32_t width = 0;
    int32_t height = 0;
    double streamLength = 0; // seconds, as the detector reports it
    std::atomic<bool> runningMode{true};
    bool stopSet = false; // a suspended-mode seek left a stop behind
    std::wstring fileName;
    media::ComPtr<ProxyTransform> transform;
    media::ComPtr<media::IGraphBuilder> graph;
    media::ComPtr<media::IMediaControl> control;
    media::ComPtr<media::IMediaEvent> events;
    media::ComPtr<media::IMediaFilter> clockSettings; // the graph's clock
    media::ComPtr<media::IReferenceClock> clock;      // paces running mode
    media::ComPtr<media::IMediaSeeking> seeking;      // the decoder's output pin
    media::ComPtr<media::IBaseFilter> source;
};

class FileGrabber2 final : public IVideoGrabber2,
                           public IBCommonObj,
                           public GrabberUtilities,
                           public IVideoGrabber2Properties,
                           public IVideoGrabber2Capabilities,
                           public IFileGrabber {
public:
    FileGrabber2();
    FileGrabber2(const FileGrabber2&) = delete;
    FileGrabber2& operator=(const FileGrabber2&) = delete;
    ~FileGrabber2();

    // IBCommon, alike on every interface.
    void Destroy(int flags) override;
    const char* GetName() override { return "IVideoGrabber"; }
    const char* GetVersion() override { return "1.0"; }
    const char* GetErrorDescription(int) override { return errorText; }
    const char* GetLastErrorDescription() override { return errorText; }
    int GetLastError() override { return 0; }

    // IBCommonObj: "IVideoGrabber2", "IVideoGrabber2Properties",
    // "IVideoGrabber2Capabilities", "IVideoGrabber2Utilities", "IFileGrabber", "Enumerator".
    IBCommon* QueryInterface(const char* name) override;
    int Release() override;

    // IVideoGrabber2: the device id is the record index.
    int OpenFormat(int deviceId, int rowIndex, int formatIndex, float rate, int width, int height,
                   IVideoCallback* callback) override;
    int Open(int deviceId, int reserved, float rate, int width, int height, IVideoCallback* callback) override;
    int StartGrabbing() override;
    int StopGrabbing() override;
    int PauseGrabbing() override;
    int ResumeGrabbing() override { return StartGrabbing(); }

    // IVideoGrabber2Properties: a file has none.
    int SetProperty(int, int, int, int) override { return -1; }
    int GetProperty(int, int, int*, int*) override { return -1; }
    int GetPropertyRange(int, int, int*, int*, int*, int*, int*) override { return -1; }

    // IVideoGrabber2Capabilities: one device per record.
    int GetDeviceCount() override { return static_cast<int>(records_.size()); }
    IMultipletCapabilities* GetDeviceCapabilities(int device) override;

    // IFileGrabber
    void SetFileA(const char* name) override;
    int GetFileNameA(char* buffer, int size) override;
    void SetFileW(const wchar_t* name) override;
    int GetFileNameW(wchar_t* buffer, int count) override;
    int SetPosition(int64_t position, int mode) override;
    int64_t GetCurrentPosition() override;
    int64_t GetDuration() override;
    int SetRate(double rate) override;
    double GetRate() override;
    int StepForward(int64_t frames) override;
    int StepBackward(int64_t frames) override;
    void SetRunningMode(bool running) override;
    bool GetRunningMode() override;

private:
    static constexpr const char* errorText = "Err on retreiving err description";

    static void onSample(const SampleRef* sample, intptr_t userData);
    void deliver(const SampleRef& sample);

    // The current record, opened by a capturer; NULL when there is none.
    MediaFileRecord* openedRecord();
    // The current record with a seeking interface, else the int code raised.
    MediaFileRecord& seekableRecord();
    int seekSuspended(MediaFileRecord& record, int64_t position, uint32_t flags);
    int stepBy(int64_t frames);
    void closeCurrent();

    std::vector<std::unique_ptr<MediaFileRecord>> records_;
    int current_ = -1;
    IVideoCallback* callback_ = nullptr;
    int64_t sourceId_ = 0;
    BSimpleEnumerator enumerator_{"IVideoGrabber",
                                  "1.0",
                                  {"IVideoGrabber", "IVideoGrabber2Properties", "IVideoGrabber2Capabilities",
                                   "IVideoGrabber2Utilities", "IFileGrabber"}};
    platform::Event frameEvent_{platform::EventReset::manual};
    bool comInitialized_ = false;
};

} // namespace capture
