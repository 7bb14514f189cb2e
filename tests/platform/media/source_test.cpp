// Streaming threads of source filters: pacing by the graph's clock, holding while
// paused, and stopping without waiting for a sample that is not due yet. These tests
// measure time, so they run alone.
#include "support/media_test_graph.h"
#include "support/media_test_source.h"
#include "support/thread_count.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace media;
using namespace std::chrono_literals;
using ytest::TestGraph;
using ytest::TestSource;
using ytest::TestStream;

namespace {

using Clock = std::chrono::steady_clock;

struct Playback {
    explicit Playback(const TestStream& stream) : source(TestSource::create(stream))
    {
        EXPECT_EQ(graph.builder->AddFilter(source.get(), L"source"), S_OK);
        graph.addNullRenderer();
        EXPECT_EQ(graph.builder->Render(source->output()), S_OK);
    }

    void waitForDelivered(int count)
    {
        auto deadline = Clock::now() + 5s;
        while (source->delivered() < count && Clock::now() < deadline) std::this_thread::sleep_for(1ms);
        ASSERT_GE(source->delivered(), count);
    }

    TestGraph graph;
    ComPtr<TestSource> source;
};

} // namespace

// Stream time stands still while paused: a pause in the middle adds its length.
TEST(SourceTiming, PacesByTheClockAndAPauseAddsItsLength)
{
    TestStream stream;
    stream.frames = 10;
    stream.frameDuration = 20 * 10000;
    Playback playback(stream);
    auto started = Clock::now();
    ASSERT_EQ(playback.graph.control->Run(), S_OK);
    playback.waitForDelivered(3);
    ASSERT_EQ(playback.graph.control->Pause(), S_OK);
    std::this_thread::sleep_for(150ms);
    ASSERT_EQ(playback.graph.control->Run(), S_OK);
    int32_t code = 0;
    ASSERT_EQ(playback.graph.events->WaitForCompletion(5000, &code), S_OK);
    // The last frame is due 180 ms into the stream.
    EXPECT_GE(Clock::now() - started, 180ms + 150ms - 10ms);
    EXPECT_EQ(playback.graph.control->Stop(), S_OK);
}

TEST(SourceTiming, PausedSourcesHoldDelivery)
{
    Playback playback(ytest::unpacedStream(-1));
    ASSERT_EQ(playback.graph.control->Run(), S_OK);
    playback.waitForDelivered(5);
    ASSERT_EQ(playback.graph.control->Pause(), S_OK);
    std::this_thread::sleep_for(20ms);
    int held = playback.source->delivered();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(playback.source->delivered(), held);
    ASSERT_EQ(playback.graph.control->Run(), S_OK);
    playback.waitForDelivered(held + 5);
    EXPECT_EQ(playback.graph.control->Stop(), S_OK);
}

// A sample due in 100 seconds, or at a time past the clock's range, does not keep
// Stop waiting, and no thread stays behind.
TEST(SourceTiming, StopDoesNotWaitForASampleThatIsNotDue)
{
    int threads = ytest::threadCount();
    for (REFERENCE_TIME duration : {100 * UNITS, INT64_MAX - 1}) {
        TestStream stream;
        stream.frames = 2;
        stream.frameDuration = duration;
        Playback playback(stream);
        ASSERT_EQ(playback.graph.control->Run(), S_OK);
        playback.waitForDelivered(2); // the second waits for its time
        std::this_thread::sleep_for(10ms);
        auto stopping = Clock::now();
        EXPECT_EQ(playback.graph.control->Stop(), S_OK);
        EXPECT_LT(Clock::now() - stopping, 2s);
    }
    EXPECT_EQ(ytest::threadCount(), threads);
}
