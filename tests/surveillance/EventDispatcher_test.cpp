#include "surveillance/EventDispatcher.h"

#include "event_fixture.h"
#include "support/error_assertions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// What the recording callbacks saw: (user data, kind) per call, in call order.
struct Call {
    YInt32 tag;
    YInt32 kind;
    bool operator==(const Call&) const = default;
};

struct Recorder {
    std::vector<Call> calls;
    HYSurveillance engine = nullptr;
    HYSurveillanceEventDetails details = nullptr;
    bool sawWrongEngine = false;
};

// User data of the recording callback: the recorder and a tag that tells registrations
// apart.
struct Registration {
    Recorder* recorder;
    YInt32 tag;
};

YResult recordCall(HYSurveillance hSurveillance, YInt32 kind, HYSurveillanceEventDetails hDetails, void* userData)
{
    auto* registration = static_cast<Registration*>(userData);
    Recorder& recorder = *registration->recorder;
    recorder.calls.push_back({registration->tag, kind});
    recorder.sawWrongEngine |= hSurveillance != recorder.engine;
    recorder.details = hDetails;
    return 0;
}

class EventDispatcherTest : public ytest::EventDispatcherFixture {
protected:
    void SetUp() override
    {
        EventDispatcherFixture::SetUp();
        recorder.engine = engine;
        for (YInt32 tag = 0; tag < 16; ++tag) registrations.push_back({&recorder, tag});
    }

    YResult add(YInt32 kind, YInt32 tag)
    {
        return EventDispatcherAddEventCallback(&dispatcher, recordCall, kind, &registrations[tag]);
    }

    // Raises kind for a fresh frame and releases the frame afterwards.
    YResult raiseFrame(YInt32 kind)
    {
        FrameRecord* frame = ytest::makeFrame();
        const YResult result = EventDispatcherRaise(&dispatcher, kind, frame);
        FrameRecordRelease(&frame);
        return result;
    }

    Recorder recorder;
    std::vector<Registration> registrations;
};

TEST_F(EventDispatcherTest, CallsUpToEightCallbacksOfAKindInRegistrationOrder)
{
    for (YInt32 tag = 0; tag < 8; ++tag) ASSERT_EQ(add(ysekSubjectTracked, tag), 0);
    EXPECT_Y_ERROR(add(ysekSubjectTracked, 8), Y_ERROR_NOT_SUPPORTED, L"Cannot set one more callback");

    ASSERT_EQ(raiseFrame(ysekSubjectTracked), 0);
    std::vector<Call> expected;
    for (YInt32 tag = 0; tag < 8; ++tag) expected.push_back({tag, ysekSubjectTracked});
    EXPECT_EQ(recorder.calls, expected);
    EXPECT_FALSE(recorder.sawWrongEngine);
    // Another kind's row is untouched.
    ASSERT_EQ(raiseFrame(ysekFrameCaptured), 0);
    EXPECT_EQ(recorder.calls.size(), 8u);
}

TEST_F(EventDispatcherTest, RegistrationForAllKindsTakesOneSlotInEveryRow)
{
    ASSERT_EQ(add(ysekAll, 0), 0);
    for (YInt32 kind = ysekFrameCaptured; kind <= ysekSubjectDisappeared; ++kind) ASSERT_EQ(raiseFrame(kind), 0);
    EXPECT_EQ(recorder.calls, (std::vector<Call>{{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}}));
    // Seven more fit beside it in every row; the ninth in any row does not.
    for (YInt32 tag = 1; tag < 8; ++tag) ASSERT_EQ(add(-1, tag), 0);
    EXPECT_Y_ERROR(add(ysekFrameCaptured, 8), Y_ERROR_NOT_SUPPORTED, L"Cannot set one more callback");
}

TEST_F(EventDispatcherTest, RegistrationForAllKindsStoresNothingWhenOneRowIsFull)
{
    for (YInt32 tag = 0; tag < 8; ++tag) ASSERT_EQ(add(7, tag), 0);
    EXPECT_Y_ERROR(add(ysekAll, 9), Y_ERROR_NOT_SUPPORTED, L"Cannot set one more callback");
    // Rows 0 to 6 were not filled before row 7 was found full.
    for (YInt32 row = 0; row < kEventKindCount; ++row) {
        for (const EventCallbackSlot& slot : dispatcher.eventCallbacks[row]) EXPECT_NE(slot.userData, &registrations[9]);
    }
    ASSERT_EQ(raiseFrame(ysekFrameCaptured), 0);
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(EventDispatcherTest, RefusesKindsAboveTheTableAndNullCallbacks)
{
    EXPECT_EQ(add(ysekMaxKind, 0), 0);
    EXPECT_Y_ERROR(add(ysekMaxKind + 1, 0), Y_ERROR_ARGUMENT_OUT_OF_RANGE, L"kind is out of range", L"kind");
    EXPECT_Y_ERROR(EventDispatcherAddEventCallback(&dispatcher, nullptr, 1, nullptr), Y_ERROR_ARGUMENT_NULL,
                   L"callback is NULL", L"callback");
    EXPECT_EQ(EventDispatcherRemoveEventCallback(&dispatcher, recordCall, ysekMaxKind + 1, &registrations[0]), 0);
    EXPECT_EQ(EventDispatcherRaise(&dispatcher, ysekMaxKind + 1, nullptr), Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    EXPECT_EQ(EventDispatcherRaise(&dispatcher, 0, nullptr), Y_ERROR_ARGUMENT_OUT_OF_RANGE);
}

TEST_F(EventDispatcherTest, RaisingAKindWithoutCallbacksMakesNoDetailsObject)
{
    ASSERT_EQ(add(ysekFrameCaptured, 0), 0);
    // The record is not even looked at: no details object is made for it.
    EXPECT_EQ(EventDispatcherRaise(&dispatcher, ysekFacesDetected, nullptr), 0);
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(EventDispatcherTest, RemovesOnlyTheExactPair)
{
    ASSERT_EQ(add(ysekAll, 0), 0);
    ASSERT_EQ(add(ysekFrameCaptured, 0), 0); // the same pair twice takes two slots
    ASSERT_EQ(add(ysekFrameCaptured, 1), 0);
    const struct {
        YInt32 kind;
        YInt32 tag;
        std::vector<Call> callsOfKind1;
    } steps[] = {
        {ysekFrameCaptured, 2, {{0, 1}, {0, 1}, {1, 1}}}, // other user data: nothing removed
        {ysekFacesDetected, 0, {{0, 1}, {0, 1}, {1, 1}}}, // another row: kind 1 keeps its slots
        {ysekFrameCaptured, 0, {{1, 1}}},                 // both slots of the pair in row 1
        {ysekAll, 1, {}},                                 // every row
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.kind * 100 + step.tag);
        EXPECT_EQ(EventDispatcherRemoveEventCallback(&dispatcher, recordCall, step.kind, &registrations[step.tag]), 0);
        recorder.calls.clear();
        ASSERT_EQ(raiseFrame(ysekFrameCaptured), 0);
        EXPECT_EQ(recorder.calls, step.callsOfKind1);
    }
    // Kind 2 lost its all-kinds slot in the second step.
    recorder.calls.clear();
    ASSERT_EQ(raiseFrame(ysekFacesDetected), 0);
    EXPECT_TRUE(recorder.calls.empty());
}

// User data of callbacks that change the table while a raise runs.
struct SelfRemoving {
    EventDispatcher* dispatcher;
    int calls = 0;
};

YResult removeItself(HYSurveillance, YInt32 kind, HYSurveillanceEventDetails, void* userData)
{
    auto* self = static_cast<SelfRemoving*>(userData);
    ++self->calls;
    EventDispatcherRemoveEventCallback(self->dispatcher, removeItself, kind, self);
    return 0;
}

YResult throwError(HYSurveillance, YInt32, HYSurveillanceEventDetails, void*)
{
    throw std::runtime_error("a callback's fault");
}

TEST_F(EventDispatcherTest, ACallbackMayRemoveItselfWhileItRuns)
{
    SelfRemoving self{&dispatcher};
    ASSERT_EQ(EventDispatcherAddEventCallback(&dispatcher, removeItself, ysekFrameCaptured, &self), 0);
    ASSERT_EQ(add(ysekFrameCaptured, 1), 0);
    ASSERT_EQ(raiseFrame(ysekFrameCaptured), 0);
    ASSERT_EQ(raiseFrame(ysekFrameCaptured), 0);
    EXPECT_EQ(self.calls, 1);
    EXPECT_EQ(recorder.calls, (std::vector<Call>{{1, 1}, {1, 1}}));
}

TEST_F(EventDispatcherTest, AThrowingCallbackEndsOnlyItself)
{
    ASSERT_EQ(EventDispatcherAddEventCallback(&dispatcher, throwError, ysekFrameCaptured, nullptr), 0);
    ASSERT_EQ(add(ysekFrameCaptured, 1), 0);
    EXPECT_EQ(raiseFrame(ysekFrameCaptured), 0);
    EXPECT_EQ(recorder.calls, (std::vector<Call>{{1, 1}}));
}

// Frees what a callback can reach: the details object and the record's images and
// templates. Everything must stay intact, since the engine still needs it.
struct FreeAttempt {
    std::vector<HYObject> objects;
    HYObject detailsOwner = nullptr;
    HYType detailsType = nullptr;
};

YResult tryToFreeEverything(HYSurveillance, YInt32, HYSurveillanceEventDetails hDetails, void* userData)
{
    auto* attempt = static_cast<FreeAttempt*>(userData);
    attempt->detailsOwner = hDetails->owner;
    attempt->detailsType = hDetails->type;
    for (HYObject object : attempt->objects) YObjectFree(object);
    YObjectFree(hDetails);
    return 0;
}

TEST_F(EventDispatcherTest, WhatACallbackReachesCannotBeFreedByIt)
{
    FrameRecord* frame = ytest::makeFrame();
    FreeAttempt attempt{{frame->image, frame->grayscaleImage}};
    ASSERT_EQ(EventDispatcherAddEventCallback(&dispatcher, tryToFreeEverything, ysekFrameCaptured, &attempt), 0);
    ASSERT_EQ(add(ysekFrameCaptured, 1), 0);
    ASSERT_EQ(EventDispatcherRaise(&dispatcher, ysekFrameCaptured, frame), 0);

    EXPECT_EQ(attempt.detailsOwner, engine);
    EXPECT_EQ(attempt.detailsType, YSurveillanceEventDetailsGetType());
    EXPECT_EQ(recorder.calls.size(), 1u); // the next callback got the same, living details
    EXPECT_EQ(ytest::countedObjectFrees(), 0);
    // After the raise the images stand alone again, and the frame frees them.
    EXPECT_EQ(frame->image->owner, nullptr);
    EXPECT_EQ(frame->grayscaleImage->owner, nullptr);
    FrameRecordRelease(&frame);
    EXPECT_EQ(ytest::countedObjectFrees(), 2);
}

TEST_F(EventDispatcherTest, ATrackWhoseEntriesShareAFrameRaisesNormally)
{
    std::recursive_mutex trackLock;
    TrackRecord* track = nullptr;
    ASSERT_EQ(TrackRecordCreate(1, 2, &track), 0);
    track->lock = &trackLock;
    // Two nearby faces of one frame joined one track: both entries hold its images.
    FrameRecord* frame = ytest::makeFrame(2, 2);
    ytest::appendEntry(track, frame, 1);
    ytest::appendEntry(track, frame, 1);
    for (YInt32 index = 0; index < 2; ++index) track->entries[index].useCount = 1;
    FreeAttempt attempt{{frame->image, frame->grayscaleImage, track->entries[0].faceTemplate,
                         track->entries[1].faceTemplate}};
    ASSERT_EQ(EventDispatcherAddEventCallback(&dispatcher, tryToFreeEverything, ysekSubjectTracked, &attempt), 0);

    EXPECT_EQ(EventDispatcherRaise(&dispatcher, ysekSubjectTracked, track), 0);
    EXPECT_EQ(attempt.detailsOwner, engine);
    EXPECT_EQ(ytest::countedObjectFrees(), 0);
    for (HYObject object : attempt.objects) EXPECT_EQ(object->owner, nullptr);
    TrackRecordFree(track);
    EXPECT_EQ(ytest::countedObjectFrees(), 4);
}

TEST_F(EventDispatcherTest, ARecordWhoseObjectsCannotBeOwnedEndsTheRaise)
{
    FrameRecord* frame = ytest::makeFrame();
    HYObject otherOwner = ytest::makeCountedObject();
    frame->grayscaleImage->owner = otherOwner;
    ASSERT_EQ(add(ysekFrameCaptured, 0), 0);
    EXPECT_Y_ERROR(EventDispatcherRaise(&dispatcher, ysekFrameCaptured, frame), Y_ERROR_ARGUMENT,
                   L"The specified other object already has an owner");
    EXPECT_TRUE(recorder.calls.empty());
    // What was taken before the failure is given back.
    EXPECT_EQ(frame->image->owner, nullptr);
    frame->grayscaleImage->owner = nullptr;

    // A record that is neither a frame nor a track.
    YInt32 notARecord[4] = {12, 0, 0, 0};
    EXPECT_EQ(EventDispatcherRaise(&dispatcher, ysekFrameCaptured, notARecord), Y_ERROR_NOT_IMPLEMENTED);
    EXPECT_TRUE(recorder.calls.empty());
    FrameRecordRelease(&frame);
    YObjectFree(otherOwner);
}

// The running-state list: (engine, user data) per call.
struct RunningCalls {
    HYSurveillance engine = nullptr;
    std::vector<int> order;
    bool sawWrongEngine = false;
};

struct RunningRegistration {
    RunningCalls* calls;
    int tag;
};

void recordRunning(HYSurveillance hSurveillance, void* userData)
{
    auto* registration = static_cast<RunningRegistration*>(userData);
    registration->calls->order.push_back(registration->tag);
    registration->calls->sawWrongEngine |= hSurveillance != registration->calls->engine;
}

void throwFromRunning(HYSurveillance, void*) { throw std::runtime_error("a callback's fault"); }

TEST_F(EventDispatcherTest, CallsRunningStateCallbacksInListOrder)
{
    RunningCalls calls;
    calls.engine = engine;
    std::vector<RunningRegistration> entries;
    for (int tag = 0; tag < 40; ++tag) entries.push_back({&calls, tag}); // past the starting capacity of 16
    ASSERT_EQ(EventDispatcherAddIsRunningCallback(&dispatcher, throwFromRunning, nullptr), 0);
    for (auto& entry : entries) ASSERT_EQ(EventDispatcherAddIsRunningCallback(&dispatcher, recordRunning, &entry), 0);
    ASSERT_EQ(EventDispatcherAddIsRunningCallback(&dispatcher, recordRunning, &entries[0]), 0);
    // The first equal entry goes; the others keep their order.
    ASSERT_EQ(EventDispatcherRemoveIsRunningCallback(&dispatcher, recordRunning, &entries[0]), 0);
    ASSERT_EQ(EventDispatcherRemoveIsRunningCallback(&dispatcher, recordRunning, &entries[5]), 0);
    EXPECT_Y_ERROR(EventDispatcherRemoveIsRunningCallback(&dispatcher, recordRunning, &entries[5]),
                   Y_ERROR_INVALID_OPERATION, L"Attempted to execute operation that is not valid for the object");

    EventDispatcherNotifyRunningState(&dispatcher);
    std::vector<int> expected;
    for (int tag = 1; tag < 40; ++tag)
        if (tag != 5) expected.push_back(tag);
    expected.push_back(0);
    EXPECT_EQ(calls.order, expected);
    EXPECT_FALSE(calls.sawWrongEngine);
}

// Callbacks of the concurrency test: each one checks that no other callback runs beside
// it, and counts its calls in a plain integer that only the dispatcher lock protects.
std::atomic<int> callbacksRunning{0};
std::atomic<bool> callbacksOverlapped{false};

YResult countExclusively(HYSurveillance, YInt32, HYSurveillanceEventDetails, void* userData)
{
    if (callbacksRunning.fetch_add(1) != 0) callbacksOverlapped = true;
    ++*static_cast<long*>(userData);
    std::this_thread::yield();
    callbacksRunning.fetch_sub(1);
    return 0;
}

TEST_F(EventDispatcherTest, RaisesFromManyThreadsRunOneCallbackAtATime)
{
    long calls = 0;
    long churnCalls = 0;
    ASSERT_EQ(EventDispatcherAddEventCallback(&dispatcher, countExclusively, ysekAll, &calls), 0);
    constexpr int kRaisers = 4;
    constexpr int kRaises = 300;
    std::atomic<bool> raising{true};
    // Another thread registers and removes a second callback while the raises run.
    std::thread registrar([&] {
        while (raising) {
            EXPECT_EQ(EventDispatcherAddEventCallback(&dispatcher, countExclusively, ysekAll, &churnCalls), 0);
            EventDispatcherRemoveEventCallback(&dispatcher, countExclusively, ysekAll, &churnCalls);
        }
    });
    std::vector<std::thread> raisers;
    for (int thread = 0; thread < kRaisers; ++thread) {
        raisers.emplace_back([&, thread] {
            for (int raise = 0; raise < kRaises; ++raise) {
                FrameRecord* frame = ytest::makeFrame();
                EXPECT_EQ(EventDispatcherRaise(&dispatcher, 1 + (thread + raise) % 5, frame), 0);
                FrameRecordRelease(&frame);
            }
        });
    }
    for (auto& raiser : raisers) raiser.join();
    raising = false;
    registrar.join();
    EXPECT_FALSE(callbacksOverlapped);
    EXPECT_EQ(calls, kRaisers * kRaises);
    EXPECT_EQ(ytest::countedObjectFrees(), 2 * kRaisers * kRaises);
}

} // namespace
