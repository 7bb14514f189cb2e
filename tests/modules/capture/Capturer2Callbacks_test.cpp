// Capture with the capturer's own callback thread: frame sets reach the callback or
// handler, the pull operations refuse meanwhile, and no thread is ever left behind.
#include "capturer_fixture.h"

#include <atomic>
#include <thread>

using namespace captest;
using namespace std::chrono_literals;

namespace {

struct Received {
    std::atomic<int> sets{0};
    std::atomic<int> badSets{0};
    std::chrono::milliseconds delay{0};
};

void countSet(IFrameImageData** frames, int count, void* userData)
{
    auto* received = static_cast<Received*>(userData);
    if (count != 1 || frames == nullptr || frames[0] == nullptr || frames[0]->GetImage() == nullptr) {
        ++received->badSets;
    }
    ++received->sets;
    if (received->delay.count() > 0) std::this_thread::sleep_for(received->delay);
}

void waitForSets(const Received& received, int sets)
{
    auto start = std::chrono::steady_clock::now();
    while (received.sets < sets && elapsedSince(start) < 10s) std::this_thread::sleep_for(1ms);
}

class CallbackTest : public CapturerTest {
protected:
    void SetUp() override
    {
        CapturerTest::SetUp();
        script.streamPeriod = 2ms;
        script.streamFrame = ScriptedFrame::untimed(3);
    }
};

struct CountingHandler final : IFrameSetHandler {
    void OnFrameSet(IFrameImageData**, int count) override { sets += count; }
    void OnStart(const int* widths, const int* heights, int count) override
    {
        ++starts;
        startCount = count;
        firstWidth = count > 0 ? widths[0] : -1;
        firstHeight = count > 0 ? heights[0] : -1;
    }
    void OnStop() override { ++stops; }

    std::atomic<int> sets{0};
    int starts = 0, stops = 0, startCount = -1, firstWidth = -1, firstHeight = -1;
};

} // namespace

TEST_F(CallbackTest, SetsReachTheCallbackWhileThePullOperationsRefuse)
{
    setUpCameras(1, 25);
    Received received;
    ASSERT_FALSE(capturer->StartWithCallback(countSet, &received));
    waitForSets(received, 5);
    EXPECT_GE(received.sets, 5);

    EXPECT_TRUE(capturer->GrabFrameSet());
    EXPECT_EQ(capturer->GetLastError(), 4);
    EXPECT_EQ(capturer->GetFrameFormat(0, 0), nullptr);
    EXPECT_EQ(capturer->GetLastError(), 4);
    EXPECT_TRUE(capturer->ReleaseFrameSet());
    EXPECT_EQ(capturer->GetLastError(), 4);
    EXPECT_TRUE(capturer->Stop()) << "StopCallbacks ends this capture";
    EXPECT_EQ(capturer->GetLastError(), 4);
    EXPECT_TRUE(capturer->StartWithCallback(countSet, &received));
    EXPECT_EQ(capturer->GetLastError(), 4);

    EXPECT_FALSE(capturer->StopCallbacks());
    EXPECT_EQ(capturer->GetLastError(), 0);
    EXPECT_EQ(received.badSets, 0);
    int after = received.sets;
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(received.sets, after) << "no set after StopCallbacks returned";
    EXPECT_TRUE(capturer->StopCallbacks());
    EXPECT_EQ(capturer->GetLastError(), 4);
    EXPECT_EQ(script.grabber(0)->stopCount, 1);

    // Pulling works again afterwards.
    ASSERT_FALSE(capturer->Start());
    script.grabber(0)->deliverAndWait(ScriptedFrame::untimed(4));
    EXPECT_FALSE(capturer->GrabFrameSet()) << capturer->GetLastError();
}

TEST_F(CallbackTest, Refusals)
{
    setUpCameras(1, 25);
    EXPECT_TRUE(capturer->StartWithCallback(nullptr, nullptr));
    EXPECT_EQ(capturer->GetLastError(), 2);
    EXPECT_TRUE(capturer->StartWithHandler(nullptr));
    EXPECT_EQ(capturer->GetLastError(), 2);
    EXPECT_TRUE(capturer->StopCallbacks());
    EXPECT_EQ(capturer->GetLastError(), 4);
    ASSERT_FALSE(capturer->Start());
    Received received;
    EXPECT_TRUE(capturer->StartWithCallback(countSet, &received));
    EXPECT_EQ(capturer->GetLastError(), 4);
    EXPECT_TRUE(capturer->StopCallbacks()) << "capturing, but without the thread";
    EXPECT_EQ(capturer->GetLastError(), 4);
}

TEST_F(CallbackTest, HandlerIsToldOfStartAndStop)
{
    setUpCameras(1, 25);
    CountingHandler handler;
    ASSERT_FALSE(capturer->StartWithHandler(&handler));
    EXPECT_EQ(handler.starts, 1);
    EXPECT_EQ(handler.startCount, 1);
    EXPECT_EQ(handler.firstWidth, 4);
    EXPECT_EQ(handler.firstHeight, 2);
    auto start = std::chrono::steady_clock::now();
    while (handler.sets < 3 && elapsedSince(start) < 10s) std::this_thread::sleep_for(1ms);
    EXPECT_GE(handler.sets, 3);
    EXPECT_EQ(handler.stops, 0);
    ASSERT_FALSE(capturer->StopCallbacks());
    EXPECT_EQ(handler.stops, 1);
}

// A failing Start leaves no thread behind and reports Start's result.
TEST_F(CallbackTest, StartFailureLeavesNoThread)
{
    script.failStartAt = 0;
    setUpCameras(1, 25);
    const int threads = threadCount();
    Received received;
    EXPECT_TRUE(capturer->StartWithCallback(countSet, &received));
    EXPECT_EQ(capturer->GetLastError(), 2);
    EXPECT_TRUE(threadCountReturnsTo(threads)) << threadCount() << " threads, " << threads << " before";
    CountingHandler handler;
    EXPECT_TRUE(capturer->StartWithHandler(&handler));
    EXPECT_EQ(handler.starts, 1);
    EXPECT_EQ(handler.stops, 1);
    EXPECT_TRUE(threadCountReturnsTo(threads)) << threadCount() << " threads, " << threads << " before";
    EXPECT_EQ(received.sets, 0);
}

// 200 cycles with a slow callback, and one whose Start fails, end with the threads that
// were there before.
TEST_F(CallbackTest, CyclesLeaveTheThreadCountUnchanged)
{
    setUpCameras(1, 25);
    const int threads = threadCount();
    Received received;
    received.delay = 1ms;
    for (int cycle = 0; cycle < 200; ++cycle) {
        ASSERT_FALSE(capturer->StartWithCallback(countSet, &received)) << cycle;
        if (cycle % 50 == 0) waitForSets(received, received.sets + 1);
        ASSERT_FALSE(capturer->StopCallbacks()) << cycle;
    }
    EXPECT_GT(received.sets, 0);
    script.failStartAt = 0;
    EXPECT_TRUE(capturer->StartWithCallback(countSet, &received));
    EXPECT_TRUE(threadCountReturnsTo(threads)) << threadCount() << " threads, " << threads << " before";
    EXPECT_EQ(received.badSets, 0);
}

// StopCallbacks ends the thread's waits for frames at once, however long they would be
// (at 0.01 frames per second a wait for a new frame lasts 400 s).
TEST_F(CallbackTest, StopEndsLongWaits)
{
    script.streamPeriod = 0ms; // no frames at all
    setUpCameras(1, 0.01f);
    Received received;
    ASSERT_FALSE(capturer->StartWithCallback(countSet, &received));
    std::this_thread::sleep_for(20ms);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(capturer->StopCallbacks());
    EXPECT_LT(elapsedSince(start), 10s);
}

// Teardown and release end a running callback thread first.
TEST_F(CallbackTest, TeardownEndsTheThread)
{
    const int threads = threadCount();
    setUpCameras(2, 25);
    Received received;
    ASSERT_FALSE(capturer->StartWithCallback(countSet, &received));
    capturer->Teardown();
    EXPECT_EQ(capturer->GetLastError(), 0);
    EXPECT_EQ(capturer->GetCameraCount(), 0);
    EXPECT_TRUE(threadCountReturnsTo(threads)) << threadCount() << " threads, " << threads << " before";

    setUpCameras(1, 25);
    ASSERT_FALSE(capturer->StartWithCallback(countSet, &received));
    waitForSets(received, 1);
    // TearDown releases the capturer while the thread runs.
}

// With no camera there is nothing to take: the thread waits to be stopped.
TEST_F(CallbackTest, NoCameras)
{
    capturer->Setup(0);
    Received received;
    ASSERT_FALSE(capturer->StartWithCallback(countSet, &received));
    std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(capturer->StopCallbacks());
    EXPECT_EQ(received.sets, 0);
}
