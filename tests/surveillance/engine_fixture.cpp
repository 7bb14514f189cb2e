/*
 * Runs an engine with one camera and records what its callbacks report. Callbacks append under the
 * mutex and then notify waiters; the readers take the same mutex and return copies, so results
 * stay stable while the engine goes on.
 */
#include "engine_fixture.h"

namespace ytest {

void EngineFixture::SetUp()
{
    ASSERT_EQ(YSurveillanceCreate(&engine), 0);
    ASSERT_EQ(YSurveillanceAddSource(engine, camera.handle()), 0);
    ASSERT_EQ(YSurveillanceAddEventCallback(engine, recordEvent, ysekAll, this), 0);
    ASSERT_EQ(YSurveillanceAddIsRunningCallback(engine, recordRunningState, this), 0);
}

void EngineFixture::TearDown()
{
    // The callbacks hold a pointer to this fixture, so the engine has to go while its members
    // still exist.
    YObjectFree(engine);
    engine = nullptr;
}

YResult EngineFixture::recordEvent(HYSurveillance, YInt32 kind, HYSurveillanceEventDetails details, void* userData)
{
    auto& fixture = *static_cast<EngineFixture*>(userData);
    SeenEvent seen;
    seen.kind = kind;
    YsedGetFrameIndex(details, &seen.frameIndex);
    // Only these two kinds carry faces; the rest are asked for their track index.
    if (kind == ysekFrameCaptured || kind == ysekFacesDetected)
        seen.faceCount = YsedGetFaces(details, nullptr);
    else
        YsedGetTrackIndex(details, &seen.trackIndex);
    {
        std::lock_guard guard(fixture.mutex);
        fixture.events.push_back(seen);
    }
    fixture.changed.notify_all();
    // Called after the lock is released and the event stored, so the hook can use countOf, which
    // locks the mutex itself, and find this event.
    if (fixture.onEvent != nullptr) fixture.onEvent(kind);
    return 0;
}

void EngineFixture::recordRunningState(HYSurveillance engine, void* userData)
{
    auto& fixture = *static_cast<EngineFixture*>(userData);
    SeenRunningState seen;
    YSurveillanceIsRunning(engine, &seen.running);
    seen.thread = std::this_thread::get_id();
    {
        std::lock_guard guard(fixture.mutex);
        fixture.states.push_back(seen);
    }
    fixture.changed.notify_all();
}

std::vector<SeenEvent> EngineFixture::eventsOfKind(YInt32 kind)
{
    std::lock_guard guard(mutex);
    std::vector<SeenEvent> found;
    for (const SeenEvent& seen : events)
        if (seen.kind == kind) found.push_back(seen);
    return found;
}

size_t EngineFixture::countOf(YInt32 kind) { return eventsOfKind(kind).size(); }

std::vector<SeenRunningState> EngineFixture::runningStates()
{
    std::lock_guard guard(mutex);
    return states;
}

bool EngineFixture::isRunning()
{
    YBool running = Y_FALSE;
    EXPECT_EQ(YSurveillanceIsRunning(engine, &running), 0);
    return running != Y_FALSE;
}

} // namespace ytest
