// An in-process camera for the engine's tests: a camera object of the device manager
// whose slots follow a script (failures before each frame, an end of the stream, a
// camera that never delivers, a start that fails) and deliver either a small gray
// picture or a copy of a chosen image, through the host's image factory as a module does.
// Free of GoogleTest, so that benchmarks can use it too.
#pragma once

#include "devices/Camera.h"
#include "images/YImage.h"

#include <atomic>
#include <chrono>

namespace ytest {

// Set before the camera starts; read by the capturing thread.
struct CameraScript {
    int failuresBeforeEachFrame = 0; // failed GetFrame calls before every frame
    int framesBeforeEnd = -1;        // frames until the stream ends; -1 never
    bool silent = false;             // never a frame: GetFrame waits a second and fails
    YResult startResult = 0;
    HYImage picture = nullptr;       // what every frame copies (not owned); NULL: a 4x3 gray patch
    std::chrono::microseconds frameInterval{1000}; // the pause before each frame
    bool paced = false; // frames at fixed times frameInterval apart, rather than pauses

    std::atomic<int> getFrameCalls{0};
    std::atomic<int> startCalls{0};
    std::atomic<int> stopCalls{0};
    int failuresLeft = 0; // only the capturing thread
    int framesDelivered = 0;
    std::chrono::steady_clock::time_point nextFrameAt{};
};

class ScriptedCamera {
public:
    ScriptedCamera();
    ~ScriptedCamera();
    ScriptedCamera(const ScriptedCamera&) = delete;
    ScriptedCamera& operator=(const ScriptedCamera&) = delete;

    HCamera handle() const { return camera_; }

    CameraScript script;

private:
    HCamera camera_ = nullptr;
};

} // namespace ytest
