// An engine whose source is an in-process scripted camera, with a recorder on every
// event kind and on the running state.
#pragma once

#include "scripted_camera.h"
#include "surveillance/SurveillanceInternal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace ytest {

// One event as a callback saw it.
struct SeenEvent {
    YInt32 kind = 0;
    YInt32 frameIndex = 0;  // kinds 1 and 2: the frame's; track kinds: the latest face's
    YInt32 trackIndex = -1; // track kinds only
    YInt32 faceCount = 0;   // kinds 1 and 2
};

// One call of a running-state callback.
struct SeenRunningState {
    YBool running = Y_FALSE;
    std::thread::id thread;
};

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Waits until condition holds under the recorder's lock, at most limit.
    template <typename Condition>
    bool waitFor(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        std::unique_lock guard(mutex);
        return changed.wait_for(guard, limit, condition);
    }

    std::vector<SeenEvent> eventsOfKind(YInt32 kind);
    size_t countOf(YInt32 kind);
    std::vector<SeenRunningState> runningStates();
    bool isRunning();
    Surveillance& surveillance() { return *surveillanceOf(engine); }

    // Called inside every event callback, after the event is recorded (under no lock of
    // the fixture's): a test may slow the pipeline down here.
    void (*onEvent)(YInt32 kind) = nullptr;

    ScriptedCamera camera;
    CameraScript& script = camera.script;
    HYSurveillance engine = nullptr;

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<SeenEvent> events;
    std::vector<SeenRunningState> states;

private:
    static YResult recordEvent(HYSurveillance, YInt32 kind, HYSurveillanceEventDetails details, void* userData);
    static void recordRunningState(HYSurveillance engine, void* userData);
};

} // namespace ytest
