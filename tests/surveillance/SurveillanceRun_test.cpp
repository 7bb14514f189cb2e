// Starting and stopping the engine: the refusals, the running-state callbacks, the
// engine stopping itself through its one-shot stop thread, and dispose of a started
// engine.
#include "engine_fixture.h"
#include "support/error_assertions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;
using ytest::EngineFixture;

using SurveillanceRunTest = EngineFixture;

TEST_F(SurveillanceRunTest, StartWithoutASourceFailsAndReportsTheStopOnce)
{
    ASSERT_EQ(YSurveillanceRemoveSource(engine, 0), 0);
    EXPECT_Y_ERROR(YSurveillanceStart(engine), Y_ERROR_INVALID_OPERATION, L"Set at least one source to start surveillance");
    EXPECT_FALSE(isRunning());
    const auto seen = runningStates();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].running, Y_FALSE);
    EXPECT_EQ(seen[0].thread, std::this_thread::get_id());
}

TEST_F(SurveillanceRunTest, ACameraThatDoesNotStartFailsTheStart)
{
    script.startResult = -1;
    EXPECT_EQ(YSurveillanceStart(engine), -1);
    EXPECT_EQ(ytest::lastCode(), -1);
    EXPECT_FALSE(isRunning());
    EXPECT_EQ(runningStates().size(), 1u);
    EXPECT_EQ(script.getFrameCalls, 0);
}

// The second start leaves the run alone; the second stop does nothing, and neither
// touches the caller's error record beyond what it reports.
TEST_F(SurveillanceRunTest, StartTwiceAndStopTwice)
{
    ASSERT_EQ(YSurveillanceStart(engine), 0);
    EXPECT_TRUE(isRunning());
    ASSERT_EQ(runningStates().size(), 1u);
    EXPECT_EQ(runningStates()[0].running, Y_TRUE);
    EXPECT_Y_ERROR(YSurveillanceStart(engine), Y_ERROR_INVALID_OPERATION, L"Surveillance is already started");
    const size_t framesBefore = countOf(ysekFrameCaptured);
    EXPECT_TRUE(waitFor([&] { return events.size() > framesBefore + 3; }));
    EXPECT_TRUE(isRunning());
    // A frame without faces raises kind 1 only.
    EXPECT_EQ(countOf(ysekFacesDetected), 0u);

    EXPECT_EQ(YSurveillanceStart(engine), Y_ERROR_INVALID_OPERATION);
    EXPECT_EQ(YSurveillanceStop(engine), 0);
    EXPECT_TRUE(ytest::hasError(Y_ERROR_INVALID_OPERATION, L"Surveillance is already started"));
    EXPECT_EQ(YSurveillanceStop(engine), 0);
    EXPECT_FALSE(isRunning());
    const auto seen = runningStates();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].running, Y_FALSE);
    EXPECT_EQ(script.stopCalls, 1);

    // Frame indexes start from 1 again at the next start.
    {
        std::lock_guard guard(mutex);
        events.clear();
    }
    ASSERT_EQ(YSurveillanceStart(engine), 0);
    ASSERT_TRUE(waitFor([&] { return !events.empty(); }));
    EXPECT_EQ(eventsOfKind(ysekFrameCaptured).at(0).frameIndex, 1);
}

TEST_F(SurveillanceRunTest, SettingsAndTheSourceAreRefusedWhileStartedAndTheResetStops)
{
    ASSERT_EQ(YSurveillanceStart(engine), 0);
    YInt32 threads = 9;
    EXPECT_Y_ERROR(YObjectSetParameterW(engine, Y_PARAMETER_ID(YSURV_PARAMETER_MAX_THREAD_COUNT, 0, 0), &threads),
                   Y_ERROR_INVALID_OPERATION, L"Attempted to execute operation that is not valid for the object");
    EXPECT_Y_ERROR(YSurveillanceRemoveSource(engine, 0), Y_ERROR_INVALID_OPERATION,
                   L"Cannot remove source while surveillance is started and not stoped");
    EXPECT_EQ(YObjectResetParameters(engine), 0);
    EXPECT_FALSE(isRunning());
    EXPECT_EQ(runningStates().size(), 2u);
}

// The end of the stream, or the tenth failed grab in a row, stops the engine from a
// thread of its own: the running-state callbacks run there, once, and no frame follows.
TEST_F(SurveillanceRunTest, ARunThatEndsByItselfStopsOnceOnTheStopThread)
{
    const struct {
        int failures;
        int frames;
        size_t expectedFrames;
    } cases[] = {{0, 3, 3}, {10, -1, 0}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.failures);
        script.failuresBeforeEachFrame = entry.failures;
        script.framesBeforeEnd = entry.frames;
        {
            std::lock_guard guard(mutex);
            events.clear();
            states.clear();
        }
        ASSERT_EQ(YSurveillanceStart(engine), 0);
        ASSERT_TRUE(waitFor([&] { return states.size() >= 2; }));
        const auto seen = runningStates();
        EXPECT_EQ(seen[1].running, Y_FALSE);
        EXPECT_NE(seen[1].thread, std::this_thread::get_id());
        EXPECT_FALSE(isRunning());
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(runningStates().size(), 2u);
        EXPECT_EQ(countOf(ysekFrameCaptured), entry.expectedFrames);
        // The engine stopped itself and can be stopped and started again.
        EXPECT_EQ(YSurveillanceStop(engine), 0);
        EXPECT_EQ(runningStates().size(), 2u);
    }
}

// A run's stop thread stops only its own run: once the caller has stopped and started
// the engine again, the late stop of the old run leaves the new one going.
TEST_F(SurveillanceRunTest, ALateStopOfAnEarlierRunLeavesTheNewRunGoing)
{
    ASSERT_EQ(YSurveillanceStart(engine), 0);
    const YUInt64 firstRun = surveillance().engine->run;
    ASSERT_EQ(YSurveillanceStop(engine), 0);
    ASSERT_EQ(YSurveillanceStart(engine), 0);
    SurveillanceStopRun(&surveillance(), firstRun);
    EXPECT_TRUE(isRunning());
    SurveillanceStopRun(&surveillance(), surveillance().engine->run);
    EXPECT_FALSE(isRunning());
}

// A stream that ends at once, its engine freed right away: dispose waits for the stop
// thread (AddressSanitizer would report it reaching a freed engine).
TEST(SurveillanceDisposeTest, DisposeWaitsForAPendingStopThread)
{
    for (int round = 0; round < 8; ++round) {
        ytest::ScriptedCamera camera;
        camera.script.framesBeforeEnd = round % 3;
        HYSurveillance engine = nullptr;
        ASSERT_EQ(YSurveillanceCreate(&engine), 0);
        ASSERT_EQ(YSurveillanceAddSource(engine, camera.handle()), 0);
        ASSERT_EQ(YSurveillanceStart(engine), 0);
        if (round % 2 == 1) std::this_thread::sleep_for(std::chrono::milliseconds(round % 5));
        YObjectFree(engine);
        EXPECT_EQ(camera.script.stopCalls, 1);
    }
}

TEST_F(SurveillanceRunTest, DisposeStopsAStartedEngine)
{
    ASSERT_EQ(YSurveillanceStart(engine), 0);
    ASSERT_TRUE(waitFor([&] { return !events.empty(); }));
    YObjectFree(engine);
    engine = nullptr;
    EXPECT_EQ(script.stopCalls, 1);
    const auto seen = runningStates();
    ASSERT_EQ(seen.size(), 2u);
}

// A camera that delivers nothing: Stop waits for one bounded grab, not ten.
TEST_F(SurveillanceRunTest, StopReturnsWithinTwoSecondsOfASilentCamera)
{
    script.silent = true;
    ASSERT_EQ(YSurveillanceStart(engine), 0);
    std::this_thread::sleep_for(100ms);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(YSurveillanceStop(engine), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
    EXPECT_EQ(runningStates().size(), 2u);
}

} // namespace
