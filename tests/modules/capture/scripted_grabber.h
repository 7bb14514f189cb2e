// A grabber for the capturer's tests, made by a script through the capturer's grabber
// factory: it delivers frames from a thread of its own with the time stamps and layouts
// a test chooses, fails Open or StartGrabbing on command, and describes devices whose
// formats the script lists.
#pragma once

#include "modules/capture/BSimpleEnumerator.h"
#include "modules/capture/ICapturer2.h"
#include "modules/capture/PerformanceCounter.h"
#include "support/thread_count.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace captest {

using namespace capture;

// One frame to deliver: 24-bit pixels (every byte = tag) in rows of (width × 3 + 3)
// rounded down to 4 bytes.
struct ScriptedFrame {
    enum class Time { none, atDelivery, fixed };

    uint8_t tag = 1;
    Time time = Time::atDelivery;
    int64_t offsetMs = 0;  // atDelivery: added to the moment of delivery
    int64_t timestamp = 0; // fixed: the frame's time stamp and frequency
    int64_t frequency = 0;
    int width = 4;
    int height = 2;
    bool bottomUp = true;
    int planeCount = 1;
    int32_t dataSize = -1; // -1: the size of the rows
    std::optional<int64_t> source; // none: the grabber's device id
    uint32_t pelsPerMeter = 3780;

    static ScriptedFrame untimed(uint8_t tag)
    {
        ScriptedFrame frame;
        frame.tag = tag;
        frame.time = Time::none;
        return frame;
    }
    static ScriptedFrame at(uint8_t tag, int64_t offsetMs)
    {
        ScriptedFrame frame;
        frame.tag = tag;
        frame.offsetMs = offsetMs;
        return frame;
    }
};

class ScriptedGrabber;

// What the factory makes; the test keeps it alive longer than the capturer.
class GrabberScript {
public:
    // SetGrabberFactory(GrabberScript::factory, &script).
    static IBCommonObj* factory(void* script);

    int failOpenAt = -1;          // the grabber made at this position fails Open
    int failStartAt = -1;         // ... fails StartGrabbing
    bool makeOthers = false;      // the factory makes objects that are not grabbers
    bool factoryThrows = false;
    int deviceCount = 2;
    std::vector<MultipletFormat> formats{{640, 480, 25.0f, 24, 0, 1}};
    // With a period, every started grabber delivers a frame of this kind each period.
    std::chrono::milliseconds streamPeriod{0};
    ScriptedFrame streamFrame;
    int propertyResult = 0;

    // The grabbers in the order made; NULL once released.
    ScriptedGrabber* grabber(std::size_t index) { return index < grabbers_.size() ? grabbers_[index] : nullptr; }
    std::size_t made() const { return grabbers_.size(); }
    int live() const;

private:
    friend class ScriptedGrabber;
    std::vector<ScriptedGrabber*> grabbers_;
};

class ScriptedGrabber final : public IVideoGrabber2,
                              public IBCommonObj,
                              public IVideoGrabber2Utilities,
                              public IVideoGrabber2Properties,
                              public IVideoGrabber2Capabilities {
public:
    ScriptedGrabber(GrabberScript& script, std::size_t index);
    ~ScriptedGrabber();

    // Queues a frame for the delivery thread; deliverAndWait returns after it was handed
    // over (the grabber must be started).
    void deliver(const ScriptedFrame& frame);
    void deliverAndWait(const ScriptedFrame& frame);
    void waitDelivered();

    // What the capturer did with it.
    int deviceId = -1;
    int rowIndex = -1;
    int formatIndex = -1;
    float rate = 0;
    int width = 0;
    int height = 0;
    int startCount = 0;
    int stopCount = 0;
    std::vector<int> lastProperty; // device id, property id, value, flags

    void Destroy(int flags) override;
    const char* GetName() override { return "IVideoGrabber2"; }
    const char* GetVersion() override { return "2.0"; }
    const char* GetErrorDescription(int) override { return "scripted"; }
    const char* GetLastErrorDescription() override { return "scripted"; }
    int GetLastError() override { return 0; }

    IBCommon* QueryInterface(const char* name) override;
    int Release() override;

    int OpenFormat(int deviceId, int rowIndex, int formatIndex, float rate, int width, int height,
                   IVideoCallback* callback) override;
    int Open(int deviceId, int reserved, float rate, int width, int height, IVideoCallback* callback) override;
    int StartGrabbing() override;
    int StopGrabbing() override;
    int PauseGrabbing() override { return 0; }
    int ResumeGrabbing() override { return 0; }

    int64_t GetPerformanceCounter() override { return performanceCounter(); }
    int64_t GetPerformanceFrequency() override { return performanceFrequency; }
    IFrameImageData* NewFrame() override { return new FrameImageData; }
    int InitializeCom(int flag) override;
    int UninitializeCom(int flag) override;

    int SetProperty(int deviceId, int propertyId, int value, int flags) override;
    int GetProperty(int deviceId, int propertyId, int* value, int* flags) override;
    int GetPropertyRange(int deviceId, int propertyId, int* minimum, int* maximum, int* step, int* defaultValue,
                         int* capabilityFlags) override;

    int GetDeviceCount() override { return script_.deviceCount; }
    IMultipletCapabilities* GetDeviceCapabilities(int device) override;

    int comCalls = 0;

private:
    void run();
    void handOver(const ScriptedFrame& frame);

    GrabberScript& script_;
    const std::size_t index_;
    IVideoCallback* callback_ = nullptr;
    BSimpleEnumerator enumerator_{"IVideoGrabber2", "2.0", {"IVideoGrabber2"}};

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<ScriptedFrame> pending_;
    bool delivering_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

using ytest::threadCount;
using ytest::threadCountReturnsTo;

} // namespace captest
