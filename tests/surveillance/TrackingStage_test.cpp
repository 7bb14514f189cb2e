/*
 * Drives the tracking stage mostly by direct calls on the test's own thread, so that the order of
 * faces and ageing passes is exact. A face goes in as a work item and either joins a track, starts
 * one or is dropped; an accepted face yields a snapshot that stands for identification work still
 * under way. Until that snapshot is written back or discarded, the entries it uses keep their
 * frame and template. Ageing passes then release what is no longer needed and end tracks whose
 * life has run out, closed or failed ones included. Events are read from a log and time comes from
 * a clock the tests set by hand; the last test runs the real association thread instead.
 */
#include "surveillance/TrackingStage.h"

#include "biometrics/templates/YFaceRecord.h"
#include "core/YObject.h"
#include "core/YParameters.h"
#include "pipeline_records.h"
#include "support/error_assertions.h"
#include "surveillance/TrackLife.h"
#include "surveillance/WaitTime.h"
#include "track_fixtures.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

namespace {

using namespace ytest;
using std::chrono::nanoseconds;
using std::chrono::steady_clock;

// The test's monotonic clock.
std::atomic<steady_clock::rep> testClockTicks{0};
// Given to the stage as a plain function, so its time has to be global. The ticks are atomic
// because the association thread may read them too.
steady_clock::time_point testClock() { return steady_clock::time_point(steady_clock::duration(testClockTicks.load())); }

// Its diagonal is about 84.9, so an equally large face joins up to about 56.6 away. Faces 1000
// apart therefore never share a track.
constexpr YFaceRectangle kFace{0, 0, 60, 60};

YFaceRectangle movedBy(const YFaceRectangle& face, YInt32 dx, YInt32 dy)
{
    return YFaceRectangle{face.X + dx, face.Y + dy, face.Width, face.Height};
}

// Keeps the snapshots that a test has taken but not yet finished with. Each must be written back
// or discarded exactly once.
class TrackingStageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetCountedObjectFrees();
        testClockTicks = 0;
        ASSERT_EQ(TrackingStageBuild(&stage, 1), 0);
        stage.events = log.events();
        stage.now = testClock;
    }

    void TearDown() override
    {
        // Snapshots left over are discarded while the stage and its tracks still exist. The stop
        // that follows is made even when no association thread was started.
        for (TrackRecord* snapshot : pending) TrackSnapshotDiscard(snapshot);
        TrackingStageStopAssociation(&stage);
        TrackingStageFree(&stage);
    }

    // Associates a face and keeps its snapshot (NULL when the face was dropped) for
    // writeBackAll or the tear-down.
    TrackRecord* associate(const YFaceRectangle& face, HYFaceTemplate faceTemplate = nullptr,
                           FrameRecord* frame = nullptr)
    {
        TrackRecord* snapshot = nullptr;
        // The stage takes over the work item, including its template and frame, even when it drops
        // the face.
        TrackingStageAssociate(&stage, makeWorkItem(face, faceTemplate, frame), &snapshot);
        if (snapshot != nullptr) pending.push_back(snapshot);
        return snapshot;
    }

    // Identification is done with every snapshot taken so far.
    void writeBackAll()
    {
        for (TrackRecord* snapshot : pending) TrackingStageWriteBack(snapshot);
        // Emptied so that the tear-down does not finish the same snapshots again.
        pending.clear();
    }

    // Plays the ageing that otherwise belongs to the association thread, one pass per call.
    void age(int passes = 1)
    {
        for (int pass = 0; pass < passes; ++pass) TrackingStageAgeTracks(&stage);
    }

    TrackRecord* trackIn(YUInt32 slot) const { return stage.slots[slot]->track; }

    YInt32 liveTracks() const
    {
        YInt32 count = 0;
        for (YUInt32 slot = 0; slot < stage.slotCount; ++slot) count += trackIn(slot) != nullptr;
        return count;
    }

    TrackingStage stage;
    EventLog log;
    std::vector<TrackRecord*> pending;
};

// Association: centres at most 1/1.5 of the diagonal of the larger width and larger
// height apart continue the track.
TEST_F(TrackingStageTest, JoinsAFaceWithinTwoThirdsOfTheDiagonal)
{
    struct Case {
        YFaceRectangle second;
        YInt32 tracks;
    };
    // The third case misses narrowly: 2.25 x (40² + 41²) = 7382.25 against 7200. In the fourth the
    // centres are 90 and 30 apart, giving 20250, which is within 28800 for the larger square but
    // far outside 7200 for the smaller. The last gives 1012.5 against 7200.
    const Case cases[] = {
        {movedBy(kFace, 40, 40), 1},   // 2.25 x (40² + 40²) = 60² + 60²: equality joins
        {movedBy(kFace, -40, -40), 1},
        {movedBy(kFace, 40, 41), 2},   // a hair farther
        {{60, 0, 120, 120}, 1},        // near enough only for the larger rectangle
        {{0, 0, 30, 30}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second.X * 1000 + c.second.Y);
        log.clear();
        associate(kFace);
        associate(c.second);
        EXPECT_EQ(log.countOf(ysekSubjectAppeared), static_cast<size_t>(c.tracks));
        EXPECT_EQ(liveTracks(), c.tracks);
        writeBackAll();
        // Ends the tracks of this case, so that the next one starts with an empty table.
        age(stage.trackLife);
        ASSERT_EQ(liveTracks(), 0);
    }
}

TEST_F(TrackingStageTest, EqualDistancesGoToTheLowerSlot)
{
    // Centres 250 apart exceed the limit of about 210.8 for these sizes, so two tracks start. The
    // third face lies 125 from both, well within reach of either.
    const YFaceRectangle left{0, 0, 100, 300};
    const YFaceRectangle right{250, 0, 100, 300};
    associate(left);
    associate(right);
    ASSERT_EQ(liveTracks(), 2);
    TrackRecord* snapshot = associate({125, 0, 100, 300});
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(snapshot->trackIndex, 0);
    EXPECT_EQ(trackIn(0)->entryCount, 2);
    EXPECT_EQ(trackIn(1)->entryCount, 1);
    // The slot now compares the latest face.
    EXPECT_EQ(stage.slots[0]->face.Rectangle.X, 125);
}

TEST_F(TrackingStageTest, NewTrackRaisesKindThreeWithItsSnapshotAndEndsAfterItsLife)
{
    TrackRecord* snapshot = associate(kFace, nullptr, makeFrame());
    ASSERT_NE(snapshot, nullptr);
    const std::vector<LoggedEvent> appeared = log.ofKind(ysekSubjectAppeared);
    ASSERT_EQ(appeared.size(), 1u);
    // The event carries the snapshot, not the live track; the track is reached through it.
    EXPECT_EQ(appeared[0].record, snapshot);
    EXPECT_EQ(appeared[0].track, trackIn(0));
    EXPECT_EQ(appeared[0].extractor, stage.slots[0]->extractor);
    // One snapshot is out, so the entry counts one user. Writing it back takes the count down
    // again.
    EXPECT_EQ(snapshot->entries[0].useCount, 1);

    // The frame stays while the snapshot uses it, and goes at the first pass after.
    age();
    EXPECT_EQ(countedObjectFrees(), 0);
    writeBackAll();
    age();
    // Both images of the frame; the face was given no template, so nothing else is counted.
    EXPECT_EQ(countedObjectFrees(), 2);
    EXPECT_EQ(trackIn(0)->entries[0].image, nullptr);

    // Two passes have gone by, so this makes trackLife - 1 in total and the track must still be
    // there. The single pass after it is the last of its life.
    age(stage.trackLife - 3);
    EXPECT_EQ(log.countOf(ysekSubjectDisappeared), 0u);
    age();
    const std::vector<LoggedEvent> gone = log.ofKind(ysekSubjectDisappeared);
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0].trackIndex, 0);
    EXPECT_EQ(gone[0].extractor, stage.slots[0]->extractor);
    EXPECT_EQ(liveTracks(), 0);
}

TEST_F(TrackingStageTest, FailedAppearanceEndsTheTrackAtTheNextPass)
{
    // Makes the log answer the kind 3 event with an error, which the track is expected to keep.
    log.failKind(ysekSubjectAppeared);
    associate(kFace);
    EXPECT_EQ(trackIn(0)->errorCode, Y_ERROR_OUT_OF_MEMORY);
    // One pass is enough although the track's life has not run out, and the kind 5 event is still
    // raised.
    age();
    EXPECT_EQ(log.countOf(ysekSubjectDisappeared), 1u);
    EXPECT_EQ(liveTracks(), 0);
}

// The age runs on the monotonic clock from the track's birth.
TEST_F(TrackingStageTest, TrackOlderThanTenHoursDropsFacesUntilItEnds)
{
    associate(kFace);
    testClockTicks = std::chrono::duration_cast<steady_clock::duration>(kTrackMaxAge).count();
    age();
    ASSERT_NE(associate(kFace), nullptr); // exactly ten hours: still open
    // The limit itself is still allowed; a single clock tick more closes the track at the next
    // pass.
    testClockTicks += 1;
    age();
    EXPECT_EQ(trackIn(0)->closed, Y_TRUE);

    writeBackAll();
    // Counting starts afresh, so the three frees below are the dropped face's one template and two
    // images.
    resetCountedObjectFrees();
    EXPECT_EQ(associate(kFace, static_cast<HYFaceTemplate>(makeCountedObject()), makeFrame()), nullptr);
    // The dropped face's template and frame are gone; no new track started there.
    EXPECT_EQ(countedObjectFrees(), 3);
    EXPECT_EQ(trackIn(0)->entryCount, 2);
    EXPECT_EQ(log.countOf(ysekSubjectAppeared), 1u);
    // The face accepted at exactly ten hours renewed the life in full, and one pass has been made
    // since.
    EXPECT_EQ(stage.slots[0]->life, stage.trackLife - 1); // not renewed by the dropped face

    age(stage.trackLife);
    ASSERT_EQ(log.countOf(ysekSubjectDisappeared), 1u);
    // Once the closed track has ended, the same place can start a new one.
    associate(kFace);
    EXPECT_EQ(log.countOf(ysekSubjectAppeared), 2u);
}

// One lowest-quality template of all but the latest goes per pass while the track holds
// MaxTemplateCount or more of them.
TEST_F(TrackingStageTest, TrimsTheLowestQualityTemplateOncePerPass)
{
    // A fixed seed makes every run alike, and just 40 possible qualities for 150 faces force ties,
    // which test that the earliest of equals goes.
    std::mt19937 random(5);
    const Bytes block = randomBlock(extractorBlockSize, 3);
    std::vector<int> qualities; // -1 once released
    for (int face = 0; face < 150; ++face) {
        const YByte quality = static_cast<YByte>(random() % 40);
        qualities.push_back(quality);
        associate(kFace, makeFaceTemplate(block, quality));
        // Written back before the pass, so no template is protected by a snapshot still using it.
        writeBackAll();
        age();

        // The same rule on the test's side: the earliest of the lowest, never the latest.
        int held = 0;
        int lowest = -1;
        // Stops one short of the end, leaving out the latest face.
        for (int index = 0; index + 1 < static_cast<int>(qualities.size()); ++index) {
            if (qualities[index] < 0) continue;
            ++held;
            if (lowest < 0 || qualities[index] < qualities[lowest]) lowest = index;
        }
        // First reached with the 101st face, when 100 earlier templates are held. One goes, 99
        // stay, and the next face brings the number back to 100.
        if (held >= 100) qualities[lowest] = -1;

        const TrackRecord& track = *trackIn(0);
        ASSERT_EQ(track.entryCount, face + 1);
        for (int index = 0; index <= face; ++index)
            ASSERT_EQ(track.entries[index].faceTemplate != nullptr, qualities[index] >= 0) << face << " " << index;
    }
    // One release for each of the faces 101 to 150.
    EXPECT_EQ(std::count(qualities.begin(), qualities.end(), -1), 50);
}

TEST_F(TrackingStageTest, LowestTemplateInUseIsNotReplacedByAnother)
{
    stage.maxTemplateCount = 2;
    const Bytes block = randomBlock(extractorBlockSize, 3);
    associate(kFace, makeFaceTemplate(block, 10));
    // Taken out of the pending list, so that writeBackAll finishes the other two snapshots and
    // leaves the first face's template in use.
    TrackRecord* identifying = pending.back();
    pending.clear();
    associate(kFace, makeFaceTemplate(block, 50));
    associate(kFace, makeFaceTemplate(block, 60));
    writeBackAll();
    age();
    const TrackRecord& track = *trackIn(0);
    // Two templates besides the latest reach the limit of two, and quality 10 is the lowest. As it
    // is in use, the pass releases nothing rather than falling back on quality 50.
    for (int index = 0; index < 3; ++index) EXPECT_NE(track.entries[index].faceTemplate, nullptr);
    // The template is now free to go, and the next pass removes it.
    TrackingStageWriteBack(identifying);
    age();
    EXPECT_EQ(track.entries[0].faceTemplate, nullptr);
    EXPECT_NE(track.entries[1].faceTemplate, nullptr);
}

// Suits parameters that are stored as a YInt32; the quality threshold is a YByte and is read
// separately.
YInt32 parameterOf(HYFaceExtractor extractor, YInt32 id)
{
    YInt32 value = 0;
    EXPECT_EQ(YObjectGetParameterW(extractor, Y_PARAMETER_ID(id, 0, 0), &value), 0);
    return value;
}

TEST_F(TrackingStageTest, SlotTableDoublesAndOnlyNewSlotsTakeTheEnrollmentSettings)
{
    // Set after the fixture built the stage, so slot 0 already has its extractor and must not be
    // changed by these values.
    stage.slotSettings = SlotExtractorSettings{77, 3, YFEX_TEMPLATE_SIZE_LARGE};
    HYFaceExtractor first = stage.slots[0]->extractor;
    TrackSlot* firstSlot = stage.slots[0];
    const YInt32 firstSize = parameterOf(first, YFEX_PARAMETER_TEMPLATE_SIZE);
    std::vector<YUInt32> counts;
    for (YInt32 track = 0; track < 5; ++track) {
        associate(movedBy(kFace, 1000 * track, 0));
        if (counts.empty() || counts.back() != stage.slotCount) counts.push_back(stage.slotCount);
    }
    // The table doubles when a new track finds no free slot: the second, third and fifth tracks
    // cause the three steps.
    EXPECT_EQ(counts, (std::vector<YUInt32>{1, 2, 4, 8}));
    // Growth may move the table of pointers, but a slot's own address has to stay valid for those
    // who hold it.
    EXPECT_EQ(stage.slots[0], firstSlot); // slots stay where they are
    for (YUInt32 slot = 0; slot < stage.slotCount; ++slot) EXPECT_EQ(stage.slots[slot]->slotIndex, static_cast<YInt32>(slot));
    EXPECT_EQ(trackIn(4)->trackIndex, 4);
    for (YUInt32 slot = 1; slot < stage.slotCount; ++slot) {
        HYFaceExtractor extractor = stage.slots[slot]->extractor;
        EXPECT_EQ(parameterOf(extractor, YFEX_PARAMETER_TEMPLATE_SIZE), YFEX_TEMPLATE_SIZE_LARGE);
        EXPECT_EQ(parameterOf(extractor, YFEX_PARAMETER_MAX_RECORDS_PER_TEMPLATE), 3);
        EXPECT_EQ(parameterOf(extractor, YFEX_PARAMETER_USE_RADIAL_SYMMETRY), Y_FALSE);
        YByte quality = 0;
        EXPECT_EQ(YObjectGetParameterW(extractor, Y_PARAMETER_ID(YFEX_PARAMETER_FACE_QUALITY_THRESHOLD, 0, 0), &quality), 0);
        EXPECT_EQ(quality, 77);
    }
    // The first slot's extractor, which a callback may be using, was left alone.
    EXPECT_EQ(parameterOf(first, YFEX_PARAMETER_TEMPLATE_SIZE), firstSize);
}

TEST(TrackingStageBuild, RefusesMoreThanOneThread)
{
    TrackingStage stage;
    EXPECT_Y_ERROR(TrackingStageBuild(&stage, 2), Y_ERROR_NOT_IMPLEMENTED,
                   L"Tracking with more than one thread is not implemented", nullptr);
    // A stage whose build was refused can still be freed.
    TrackingStageFree(&stage);
}

// The association thread on its own: faces from a queue, snapshots into its own.
TEST_F(TrackingStageTest, StopEndsEveryLiveTrack)
{
    // Declared in the test, so the association thread that reads from it must be stopped before it
    // is freed.
    Ring faces;
    ASSERT_EQ(RingInit(&faces, 4), 0);
    std::atomic<bool> facesRunning{true};
    stage.previous = StageFeed{&faces, &facesRunning};
    stage.trackLife = 1 << 30; // no track ends by age while the test looks
    ASSERT_EQ(TrackingStageStartAssociation(&stage, SlotExtractorSettings{}), 0);
    // Identification's part: take the snapshots and be done with them.
    std::thread identification([this] {
        void* snapshot = nullptr;
        while (RingPop(&stage.queue, &snapshot, 20) != Y_ERROR_FAILED)
            TrackSnapshotDiscard(static_cast<TrackRecord*>(snapshot));
    });
    for (YInt32 track = 0; track < 3; ++track) {
        void* evicted = nullptr;
        ASSERT_EQ(RingPush(&faces, makeWorkItem(movedBy(kFace, 1000 * track, 0)), &evicted, kWaitForever), 0);
    }
    // Polls for up to about five seconds. The stop must come after all three tracks have appeared,
    // or there would be fewer to end.
    for (int wait = 0; wait < 1000 && log.countOf(ysekSubjectAppeared) < 3; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(log.countOf(ysekSubjectAppeared), 3u);

    // Comes before the join, because the helper thread leaves its loop only when the stage's queue
    // reports a failure; joining first would wait forever. The tear-down stops the stage once
    // more, so a repeated stop has to be harmless.
    TrackingStageStopAssociation(&stage);
    identification.join();
    // The life set above is far too long to run out here, so these three events come from the stop
    // itself.
    EXPECT_EQ(log.countOf(ysekSubjectDisappeared), 3u);
    EXPECT_EQ(liveTracks(), 0);
    RingFree(&faces, nullptr);
}

} // namespace
