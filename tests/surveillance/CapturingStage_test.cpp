#include "surveillance/CapturingStage.h"

#include "core/YObject.h"
#include "images/YImage.h"
#include "scripted_camera.h"
#include "surveillance/FrameRecord.h"
#include "support/error_assertions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A capturing stage on an in-process scripted camera, recording kind-1 events and calls
// of the stop callback.
class CapturingStageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(camera, nullptr);
        ASSERT_EQ(CapturingStageBuild(&stage, 1, onStop, this), 0);
        stage.events = StageEvents{recordEvent, this};
        stage.camera = camera;
    }

    void TearDown() override
    {
        CapturingStageStop(&stage);
        CapturingStageFree(&stage);
    }

    static YResult recordEvent(void* context, YInt32 kind, void* record)
    {
        auto& test = *static_cast<CapturingStageTest*>(context);
        const auto& frame = *static_cast<const FrameRecord*>(record);
        std::lock_guard guard(test.mutex);
        EXPECT_EQ(kind, ysekFrameCaptured);
        test.frameIndexes.push_back(frame.frameIndex);
        test.changed.notify_all();
        return 0;
    }

    static void onStop(void* argument)
    {
        auto& test = *static_cast<CapturingStageTest*>(argument);
        std::lock_guard guard(test.mutex);
        ++test.stopCallbacks;
        test.changed.notify_all();
    }

    // Waits until condition holds (under the lock), at most ten seconds.
    template <typename Condition>
    bool waitFor(Condition condition)
    {
        std::unique_lock guard(mutex);
        return changed.wait_for(guard, 10s, condition);
    }

    std::vector<YInt32> indexes()
    {
        std::lock_guard guard(mutex);
        return frameIndexes;
    }

    // Takes the frame waiting in the stage's queue, if any.
    FrameRecord* queuedFrame()
    {
        void* item = nullptr;
        RingDrainPop(&stage.queue, &item, 0);
        return static_cast<FrameRecord*>(item);
    }

    ytest::ScriptedCamera scripted;
    ytest::CameraScript& script = scripted.script;
    HCamera camera = scripted.handle();
    CapturingStage stage;

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<YInt32> frameIndexes;
    int stopCallbacks = 0;
};

TEST_F(CapturingStageTest, RefusesMoreThanOneThread)
{
    CapturingStage other;
    EXPECT_Y_ERROR(CapturingStageBuild(&other, 2, nullptr, nullptr), -5,
                   L"Capturing with more than one thread is not implemented");
    CapturingStageFree(&other);
}

// Nine failed grabs in a row are retried silently, and the count starts again at the next
// frame: frames keep coming and the engine is not stopped.
TEST_F(CapturingStageTest, RetriesNineFailuresBeforeEachFrame)
{
    script.failuresBeforeEachFrame = 9;
    ASSERT_EQ(CapturingStageStart(&stage), 0);
    ASSERT_TRUE(waitFor([&] { return frameIndexes.size() >= 3; }));
    CapturingStageStop(&stage);
    const std::vector<YInt32> seen = indexes();
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], static_cast<YInt32>(i + 1));
    EXPECT_EQ(stopCallbacks, 0);
    EXPECT_GE(script.getFrameCalls, 30);
    EXPECT_EQ(script.stopCalls, 1);
}

// The tenth failure in a row, or the end of the stream, stops the engine once and ends
// the thread; no frame follows.
TEST_F(CapturingStageTest, GivesUpAtTheTenthFailureOrTheEndOfTheStream)
{
    const struct {
        int failures;
        int frames;
        size_t expectedFrames;
        int expectedCalls;
    } cases[] = {{10, -1, 0, 10}, {0, 3, 3, 4}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.failures);
        script.failuresBeforeEachFrame = entry.failures;
        script.framesBeforeEnd = entry.frames;
        script.getFrameCalls = 0;
        frameIndexes.clear();
        stopCallbacks = 0;
        ASSERT_EQ(CapturingStageStart(&stage), 0);
        ASSERT_TRUE(waitFor([&] { return stopCallbacks > 0; }));
        // The stop joins the thread, which has ended by itself.
        CapturingStageStop(&stage);
        EXPECT_EQ(stopCallbacks, 1);
        EXPECT_EQ(script.getFrameCalls, entry.expectedCalls);
        EXPECT_EQ(indexes().size(), entry.expectedFrames);
    }
}

// A queue of one place that nobody empties: every frame raises kind 1 with the next
// index, the first one waits in the queue with its grayscale copy and time stamp, and
// the rest are dropped (LSan shows they are released). A restart numbers from 1 again.
TEST_F(CapturingStageTest, NumbersEveryFrameAndDropsWhatDoesNotFit)
{
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        frameIndexes.clear();
        ASSERT_EQ(CapturingStageStart(&stage), 0);
        ASSERT_TRUE(waitFor([&] { return frameIndexes.size() >= 5; }));
        FrameRecord* frame = queuedFrame();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->frameIndex, 1);
        EXPECT_EQ(frame->tag, kFrameRecordTag);
        EXPECT_NE(frame->timeStamp, 0);
        YPixelFormat format{};
        ASSERT_NE(frame->grayscaleImage, nullptr);
        EXPECT_EQ(YImageGetPixelFormat(frame->grayscaleImage, &format), 0);
        EXPECT_EQ(format, ypfGrayscale);
        FrameRecordRelease(&frame);
        CapturingStageStop(&stage);
        const std::vector<YInt32> seen = indexes();
        for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], static_cast<YInt32>(i + 1));
    }
}

// A camera that delivers nothing: a stop waits for one bounded grab, not ten.
TEST_F(CapturingStageTest, StopsWithinAboutASecondOfASilentCamera)
{
    script.silent = true;
    ASSERT_EQ(CapturingStageStart(&stage), 0);
    std::this_thread::sleep_for(100ms);
    const auto before = std::chrono::steady_clock::now();
    CapturingStageStop(&stage);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
    EXPECT_EQ(stopCallbacks, 0);
    EXPECT_EQ(script.stopCalls, 1);
}

TEST_F(CapturingStageTest, ACameraThatDoesNotStartLeavesTheStageStopped)
{
    script.startResult = -1;
    EXPECT_LT(CapturingStageStart(&stage), 0);
    EXPECT_FALSE(stage.running);
    EXPECT_EQ(script.getFrameCalls, 0);
}

} // namespace
