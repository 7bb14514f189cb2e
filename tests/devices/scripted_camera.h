// Cameras whose id scripts what they do, for the device manager's tests. The same code
// runs inside the fake camera modules (with the module's own copies of the libraries)
// and inside the test binary, attached to cameras that a test makes itself.
//
// A script is the camera's id: a kind, then ":N" for its count, then anything after '#'
// to tell cameras of one kind apart ("numbered#3").
//   numbered    numbered frames from a producer thread, without end
//   failing:N   N failed GetFrame calls (-1), then numbered frames
//   ending:K    K numbered frames, then the end of the stream
//   silent      never a frame: GetFrame waits up to a second, less once stopped, and fails
//   picture     every frame is the PNG file named by Video_FileName, in RGB or grayscale;
//               when Video_FileName names a folder, its PNG and JPEG stills (".png",
//               ".jpg", ".jpeg") in name order, one every 40 ms (25 frames a second)
//               from the start of capturing, then the end of the stream
// Every camera lists three video formats (the first is current) and has the controls
// AutomaticSettings, Gain and Exposure with their bounds.
#pragma once

#include "devices/CameraModule.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fake {

// Numbered frames: 8-bit gray, frameWidth x frameHeight, pixel (x, y) of frame n is
// numberedPixel(n, x, y), so that every pixel and every frame differs from its neighbours.
constexpr YUInt32 frameWidth = 4;
constexpr YUInt32 frameHeight = 3;
constexpr YByte numberedPixel(YUInt32 n, YUInt32 x, YUInt32 y)
{
    return static_cast<YByte>((n * frameWidth * frameHeight + y * frameWidth + x) & 0xFFu);
}

constexpr VideoFormat scriptedFormats[] = {{640, 480, 25.0f}, {320, 240, 15.0f}, {-1, -1, -1.0f}};
constexpr YUInt32 gainMin = 1, gainMax = 100, exposureMin = 5, exposureMax = 500;

enum class Kind { numbered, failing, ending, silent, picture };

// The module's block of one camera (its ModuleData). A test that made the camera may
// read the counters.
struct ScriptedCamera {
    Kind kind = Kind::numbered;
    int count = 0;
    std::wstring id;

    std::mutex mutex;
    std::condition_variable changed;
    bool stopping = false;
    YUInt32 produced = 0;  // the newest frame number
    YUInt32 delivered = 0; // the last frame number handed out
    std::thread producer;

    int failuresLeft = 0;  // read and written by the thread that gets frames
    int framesDelivered = 0;

    // A picture camera over a folder: its stills, the next one to deliver and when.
    bool servesFolder = false;
    std::vector<std::wstring> stills;
    size_t nextStill = 0;
    std::chrono::steady_clock::time_point nextDue;

    std::atomic<int> startCalls{0};
    std::atomic<int> stopCalls{0};
    std::atomic<int> formatChangeCalls{0};
    std::atomic<int> refreshCalls{0};
    std::atomic<int> setGainCalls{0};

    YBool automaticSettings = Y_TRUE;
    YUInt32 gain = 10;
    YUInt32 exposure = 20;
};

// Fills an empty camera's id, formats, ModuleData and every slot from the script. -10
// for a script it does not know (the camera is left empty).
YResult attachScript(HCamera hCamera, const char* script);

inline ScriptedCamera& scriptOf(HCamera hCamera)
{
    return *static_cast<ScriptedCamera*>(reinterpret_cast<Camera*>(hCamera)->ModuleData);
}

} // namespace fake
