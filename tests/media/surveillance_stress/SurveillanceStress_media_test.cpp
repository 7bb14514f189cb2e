// Start/stop cycles as fast as they come: a camera serving a 320x240 face still with no
// pause, callbacks on every kind, a watch list of 1,000 templates; some runs end by
// themselves at the end of the stream, some engines are freed while started. Nothing may
// hang (CTest's time limit), leak (LeakSanitizer) or stay behind (the process's thread
// count), and no track may report kind 4 after its kind 5.
#include "images/YImageInternal.h"
#include "support/face_frame.h"
#include "support/face_media.h"
#include "surveillance/SurveillanceInternal.h"
#include "surveillance/scripted_camera.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using y::images::ObjectHolder;

constexpr int kCycles = VIGILUX_STRESS_CYCLES;
constexpr int kWatchListSize = 1000;

size_t threadCount()
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

// What the callbacks saw: the last kind of every track slot, and the kinds' counts.
struct Recorder {
    std::mutex mutex;
    std::condition_variable changed;
    std::map<YInt32, YInt32> lastKindOfTrack;
    int kindCounts[6] = {};
    int lateTrackedEvents = 0; // kind 4 after the track's kind 5, or before its kind 3
    int stops = 0;             // running-state calls with the engine stopped

    void record(YInt32 kind, YInt32 trackIndex)
    {
        std::lock_guard guard(mutex);
        if (kind >= 1 && kind <= 5) ++kindCounts[kind];
        if (kind >= ysekSubjectAppeared && kind <= ysekSubjectDisappeared) {
            const YInt32 last = lastKindOfTrack.count(trackIndex) ? lastKindOfTrack[trackIndex] : ysekSubjectDisappeared;
            if (kind == ysekSubjectTracked && last == ysekSubjectDisappeared) ++lateTrackedEvents;
            lastKindOfTrack[trackIndex] = kind;
        }
        changed.notify_all();
    }

    template <typename Condition>
    bool waitFor(Condition condition, std::chrono::milliseconds limit)
    {
        std::unique_lock guard(mutex);
        return changed.wait_for(guard, limit, condition);
    }
};

YResult onEvent(HYSurveillance, YInt32 kind, HYSurveillanceEventDetails details, void* userData)
{
    YInt32 trackIndex = -1;
    if (kind >= ysekSubjectAppeared) YsedGetTrackIndex(details, &trackIndex);
    static_cast<Recorder*>(userData)->record(kind, trackIndex);
    return 0;
}

void onRunningState(HYSurveillance engine, void* userData)
{
    auto& recorder = *static_cast<Recorder*>(userData);
    YBool running = Y_TRUE;
    YSurveillanceIsRunning(engine, &running);
    std::lock_guard guard(recorder.mutex);
    if (!running) ++recorder.stops;
    recorder.changed.notify_all();
}

class Engine {
public:
    Engine(HCamera camera, Recorder& recorder, const std::vector<YByte>& enrolled)
    {
        EXPECT_EQ(YSurveillanceCreate(&handle), 0);
        EXPECT_EQ(YSurveillanceAddSource(handle, camera), 0);
        EXPECT_EQ(YSurveillanceAddEventCallback(handle, onEvent, ysekAll, &recorder), 0);
        EXPECT_EQ(YSurveillanceAddIsRunningCallback(handle, onRunningState, &recorder), 0);
        for (std::uintptr_t id = 1; id <= kWatchListSize; ++id) {
            EXPECT_EQ(YSurveillanceAddTemplate(handle, enrolled.data(), static_cast<YInt32>(enrolled.size()),
                                               reinterpret_cast<void*>(id)),
                      0);
        }
    }
    ~Engine() { YObjectFree(handle); }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    HYSurveillance handle = nullptr;
};

TEST(SurveillanceStressTest, StartStopCyclesLeaveNothingBehind)
{
    if (!ytest::mediaFetched())
        GTEST_SKIP() << "no media in " << ytest::mediaDirectory() << " (scripts/fetch-media.sh fetches them)";
    std::string error;
    ObjectHolder picture(ytest::composeFaceFrame(320, 240, {"matplotlib/grace_hopper.jpg"}, 50, &error));
    ASSERT_TRUE(picture) << error;
    const std::vector<YByte> enrolled = ytest::savedFaceTemplateOf(picture.get());
    ASSERT_FALSE(enrolled.empty());

    // A sanitizer may start a thread of its own at the first thread the process makes.
    std::thread([] {}).join();
    const size_t threadsBefore = threadCount();
    ytest::ScriptedCamera camera;
    camera.script.picture = picture.get();
    camera.script.frameInterval = 0us;
    Recorder recorder;
    auto engine = std::make_unique<Engine>(camera.handle(), recorder, enrolled);
    int selfStops = 0;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        SCOPED_TRACE(cycle);
        const bool endsByItself = cycle % 4 == 1;
        camera.script.framesBeforeEnd = endsByItself ? cycle % 3 : -1;
        int stopsBefore = 0;
        {
            std::lock_guard guard(recorder.mutex);
            stopsBefore = recorder.stops;
        }
        ASSERT_EQ(YSurveillanceStart(engine->handle), 0);
        if (cycle % 50 == 49) {
            // Freed while it runs (or while its run stops itself).
            engine = std::make_unique<Engine>(camera.handle(), recorder, enrolled);
            continue;
        }
        if (endsByItself) {
            ASSERT_TRUE(recorder.waitFor([&] { return recorder.stops > stopsBefore; }, 20s));
            ++selfStops;
        } else if (cycle % 100 == 2) {
            // Now and then a run long enough for an identification.
            int tracked = 0;
            {
                std::lock_guard guard(recorder.mutex);
                tracked = recorder.kindCounts[ysekSubjectTracked];
            }
            recorder.waitFor([&] { return recorder.kindCounts[ysekSubjectTracked] > tracked; }, 10s);
        } else if (cycle % 4 == 3) {
            std::this_thread::sleep_for(std::chrono::milliseconds(cycle % 7));
        }
        ASSERT_EQ(YSurveillanceStop(engine->handle), 0);
    }
    engine.reset();

    std::lock_guard guard(recorder.mutex);
    EXPECT_EQ(recorder.lateTrackedEvents, 0);
    EXPECT_GT(recorder.kindCounts[ysekFrameCaptured], 0);
    EXPECT_GT(recorder.kindCounts[ysekSubjectTracked], 0);
    EXPECT_EQ(recorder.kindCounts[ysekSubjectAppeared], recorder.kindCounts[ysekSubjectDisappeared]);
    EXPECT_GT(selfStops, 0);
    // Every engine thread, the one-shot stop threads included, has ended.
    size_t threadsAfter = threadCount();
    for (int wait = 0; wait < 100 && threadsAfter != threadsBefore; ++wait) {
        std::this_thread::sleep_for(10ms);
        threadsAfter = threadCount();
    }
    EXPECT_EQ(threadsAfter, threadsBefore);
}

} // namespace
