// The tracking and identification stages on their own threads, raising through the event
// dispatcher: tracks end while identification threads still work on their snapshots.
// Meant to run under ThreadSanitizer and AddressSanitizer as much as to check results.
#include "biometrics/matchers/fusion_templates.h"
#include "counted_object.h"
#include "pipeline_records.h"
#include "surveillance/EventDetails.h"
#include "surveillance/EventDispatcher.h"
#include "surveillance/IdentificationStage.h"
#include "surveillance/TrackLife.h"
#include "surveillance/TrackingStage.h"
#include "surveillance/WaitTime.h"
#include "track_fixtures.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace {

using namespace ytest;

void* idOf(uintptr_t value) { return reinterpret_cast<void*>(value); }

// Follows every track from its kind 3 to its kind 5, from inside the callbacks (which the
// dispatcher runs one at a time), and reads each event through the getters.
struct TrackWatcher {
    std::set<const TrackRecord*> live;
    int violations = 0;
    int tracked = 0;

    static YResult onEvent(HYSurveillance, YInt32 kind, HYSurveillanceEventDetails hDetails, void* userData)
    {
        auto& watcher = *static_cast<TrackWatcher*>(userData);
        const auto* record = static_cast<const TrackRecord*>(eventDetailsOf(hDetails)->record);
        const TrackRecord* track = record->parent != nullptr ? record->parent : record;
        if (kind == ysekSubjectAppeared && !watcher.live.insert(track).second) ++watcher.violations;
        // A kind 4 after its track's kind 5 would name a track that is gone.
        if (kind == ysekSubjectTracked && !watcher.live.contains(track)) ++watcher.violations;
        if (kind == ysekSubjectTracked) ++watcher.tracked;
        if (kind == ysekSubjectDisappeared && watcher.live.erase(track) != 1) ++watcher.violations;

        YInt32 count = -1;
        YInt32 trackIndex = -1;
        HYImage image = nullptr;
        HYFaceTemplate faceTemplate = nullptr;
        if (YsedGetBestMatchCount(hDetails, &count) < 0 || YsedGetTrackIndex(hDetails, &trackIndex) < 0 ||
            YsedGetImage(hDetails, &image) < 0 || YsedGetTemplate(hDetails, &faceTemplate) < 0)
            ++watcher.violations;
        std::vector<YsedMatch> matches(static_cast<size_t>(std::max(count, 1)));
        if (YsedGetBestMatches(hDetails, matches.data()) < 0) ++watcher.violations;
        // The image and template stay the engine's whatever a callback does.
        YObjectFree(image);
        YObjectFree(faceTemplate);
        return 0;
    }
};

class StageRaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetCountedObjectFrees();
        engine = makeCountedObject();
        ASSERT_EQ(EventDispatcherInit(&dispatcher, engine, &enrollmentSize, &identificationSize), 0);
        ASSERT_EQ(EventDispatcherAddEventCallback(&dispatcher, TrackWatcher::onEvent, 0, &watcher), 0);
        ASSERT_EQ(RingInit(&faces, 2), 0);
        ASSERT_EQ(TrackingStageBuild(&tracking, 1), 0);
        ASSERT_EQ(IdentificationStageBuild(&identification, 2), 0);
        tracking.events = dispatcherEvents(&dispatcher);
        identification.events = dispatcherEvents(&dispatcher);
        tracking.previous = StageFeed{&faces, &facesRunning};
        identification.previous = tracking.output();
        tracking.identified = identification.output();
        identification.watchList = &watchList;
        for (uintptr_t id : {1u, 2u}) {
            const Bytes saved = faceTemplateOf(galleries[id - 1]);
            ASSERT_EQ(WatchListAdd(&watchList, saved.data(), savedSize(saved), idOf(id)), 0);
        }
        faceBlocks = {blockScoring(galleries[0], BlockRole::Gallery, 60),
                      blockScoring(galleries[1], BlockRole::Gallery, 70)};
    }

    void TearDown() override
    {
        stop();
        TrackingStageFree(&tracking);
        IdentificationStageFree(&identification);
        RingFree(&faces, nullptr);
        EventDispatcherFree(&dispatcher);
        YObjectFree(engine);
    }

    // In the engine's order: tracking's association, identification, tracking's results.
    void start()
    {
        ASSERT_EQ(TrackingStageStartAssociation(&tracking, SlotExtractorSettings{}), 0);
        ASSERT_EQ(IdentificationStageStart(&identification), 0);
        ASSERT_EQ(TrackingStageStartResult(&tracking), 0);
    }

    // The extraction stage stops first, then the rest as the engine stops them.
    void stop()
    {
        facesRunning = false;
        RingSetStopped(&faces, Y_TRUE);
        TrackingStageStopAssociation(&tracking);
        IdentificationStageStop(&identification);
        TrackingStageStopResult(&tracking);
        void* item = nullptr;
        while (RingDrainPop(&faces, &item, 1) >= 0) TrackRecordFree(static_cast<TrackRecord*>(item));
    }

    // A face at place (60-pixel faces 1000 pixels apart), matching gallery 1 or 2, with
    // a frame of counted images when withFrame.
    void feed(int place, int gallery, bool withFrame)
    {
        const YFaceRectangle face{1000 * place, 0, 60, 60};
        FrameRecord* frame = withFrame ? makeFrame() : nullptr;
        frames += withFrame;
        void* evicted = nullptr;
        ASSERT_EQ(RingPush(&faces, makeWorkItem(face, makeFaceTemplate(faceBlocks[gallery - 1]), frame), &evicted,
                           kWaitForever),
                  0);
    }

    HYObject engine = nullptr;
    YInt32 enrollmentSize = 64;
    YInt32 identificationSize = 64;
    EventDispatcher dispatcher;
    TrackWatcher watcher;
    Ring faces;
    std::atomic<bool> facesRunning{true};
    TrackingStage tracking;
    IdentificationStage identification;
    WatchList watchList;
    const Bytes galleries[2] = {randomBlock(extractorBlockSize, 31), randomBlock(extractorBlockSize, 32)};
    std::vector<Bytes> faceBlocks;
    int frames = 0;
};

// Three places in turn with a life of two passes: every track ends before its next face
// comes, while its snapshots are still on their way through identification.
TEST_F(StageRaceTest, TracksEndWhileTheirSnapshotsAreIdentified)
{
    tracking.trackLife = 2;
    start();
    for (int face = 0; face < 300; ++face) feed(face % 3, 1 + face % 2, face % 4 == 0);
    stop();

    std::lock_guard guard(dispatcher.lock);
    EXPECT_EQ(watcher.violations, 0);
    EXPECT_TRUE(watcher.live.empty()); // every kind 3 had its kind 5
    EXPECT_GT(watcher.tracked, 0);
    // Every frame went once its tracks and their snapshots were done with it.
    EXPECT_EQ(countedObjectFrees(), 2 * frames);
}

// One long track: snapshots of it identified by two threads at once both leave their
// face's best match in the track's list.
TEST_F(StageRaceTest, ConcurrentSnapshotsOfOneTrackAllLeaveTheirMatch)
{
    tracking.trackLife = 1 << 30;
    start();
    constexpr int kFaces = 60;
    for (int face = 0; face < kFaces; ++face) feed(0, 1 + face % 2, false);

    // Wait until every face has been identified and written back.
    bool settled = false;
    for (int wait = 0; wait < 2000 && !settled; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::lock_guard trackingGuard(tracking.trackingLock);
        TrackSlot& slot = *tracking.slots[0];
        std::lock_guard slotGuard(slot.lock);
        if (slot.track == nullptr) continue;
        std::lock_guard trackGuard(*slot.track->lock);
        settled = slot.track->entryCount == kFaces;
        for (YInt32 index = 0; settled && index < kFaces; ++index) settled = slot.track->entries[index].useCount == 0;
        if (settled) {
            EXPECT_EQ(scoresAndIds({slot.track->trackBestMatches,
                                    slot.track->trackBestMatches + slot.track->trackBestMatchCount}),
                      (Matches{{70, 2}, {60, 1}}));
        }
    }
    EXPECT_TRUE(settled);
    stop();
    std::lock_guard guard(dispatcher.lock);
    EXPECT_EQ(watcher.violations, 0);
    EXPECT_EQ(watcher.tracked, kFaces);
    EXPECT_TRUE(watcher.live.empty());
}

} // namespace
