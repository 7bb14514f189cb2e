#include "surveillance/IdentificationStage.h"

#include "biometrics/matchers/fusion_templates.h"
#include "core/YObject.h"
#include "core/YParameters.h"
#include "surveillance/TrackLife.h"
#include "surveillance/TrackingStage.h"
#include "track_fixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace ytest;

constexpr YFaceRectangle kFace{0, 0, 60, 60};

void* idOf(uintptr_t value) { return reinterpret_cast<void*>(value); }

// A tracking stage that makes the snapshots and writes them back, and an identification
// stage of one thread whose matcher the test drives.
class IdentificationStageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(TrackingStageBuild(&tracking, 1), 0);
        ASSERT_EQ(IdentificationStageBuild(&identification, 1), 0);
        tracking.events = log.events();
        identification.events = log.events();
        identification.watchList = &watchList;
    }

    void TearDown() override
    {
        for (TrackRecord* snapshot : pending) TrackSnapshotDiscard(snapshot);
        TrackingStageFree(&tracking);
        IdentificationStageFree(&identification);
    }

    // Puts a gallery template into the watch list under id; the faces' blocks are made
    // to score against it.
    void enrol(uintptr_t id, const Bytes& block)
    {
        const Bytes saved = faceTemplateOf(block);
        ASSERT_EQ(WatchListAdd(&watchList, saved.data(), savedSize(saved), idOf(id)), 0);
    }

    // Associates a face whose template is made of block, and identifies its snapshot.
    TrackRecord* identifyFace(const Bytes& block, YInt32 bestMatchCapacity = kTestBestMatches,
                              const YFaceRectangle& face = kFace)
    {
        TrackRecord* snapshot = nullptr;
        HYFaceTemplate faceTemplate = block.empty() ? nullptr : makeFaceTemplate(block);
        TrackingStageAssociate(&tracking, makeWorkItem(face, faceTemplate, nullptr, bestMatchCapacity), &snapshot);
        EXPECT_NE(snapshot, nullptr);
        if (snapshot == nullptr) return nullptr;
        IdentificationStageIdentify(&identification, identification.matchers[0], snapshot);
        pending.push_back(snapshot);
        return snapshot;
    }

    void writeBack(TrackRecord* snapshot)
    {
        std::erase(pending, snapshot);
        TrackingStageWriteBack(snapshot);
    }

    void writeBackAll()
    {
        for (TrackRecord* snapshot : pending) TrackingStageWriteBack(snapshot);
        pending.clear();
    }

    Matches trackList(const TrackRecord& track) const
    {
        return scoresAndIds({track.trackBestMatches, track.trackBestMatches + track.trackBestMatchCount});
    }

    TrackRecord& track(YUInt32 slot = 0) { return *tracking.slots[slot]->track; }

    // A face block that scores exactly score against the gallery block.
    static Bytes faceScoring(const Bytes& gallery, YInt32 score) { return blockScoring(gallery, BlockRole::Gallery, score); }

    TrackingStage tracking;
    IdentificationStage identification;
    WatchList watchList;
    EventLog log;
    std::vector<TrackRecord*> pending;
    const Bytes galleryA = randomBlock(extractorBlockSize, 21);
    const Bytes galleryB = randomBlock(extractorBlockSize, 22);
};

TEST_F(IdentificationStageTest, FaceKeepsItsBestMatchesAndTheTrackOnlyTheFirst)
{
    const Bytes probe = randomBlock(extractorBlockSize, 23);
    const Bytes scored[] = {galleryTemplateScoring(probe, 60), galleryTemplateScoring(probe, 0),
                            galleryTemplateScoring(probe, 55)};
    for (uintptr_t id = 1; id <= 3; ++id)
        ASSERT_EQ(WatchListAdd(&watchList, scored[id - 1].data(), savedSize(scored[id - 1]), idOf(id)), 0);

    TrackRecord* snapshot = identifyFace(probe);
    const std::vector<LoggedEvent> tracked = log.ofKind(ysekSubjectTracked);
    ASSERT_EQ(tracked.size(), 1u);
    EXPECT_EQ(tracked[0].record, snapshot);
    EXPECT_EQ(scoresAndIds(tracked[0].latestBestMatches), (Matches{{60, 1}, {55, 3}}));
    EXPECT_EQ(scoresAndIds(tracked[0].trackBestMatches), (Matches{{60, 1}}));

    writeBack(snapshot);
    EXPECT_EQ(trackList(track()), (Matches{{60, 1}}));
    EXPECT_EQ(track().latestBestMatchCount, 2);
    EXPECT_EQ(entryBestMatches(track(), 0)[1].Score, 55);
    EXPECT_EQ(track().entries[0].useCount, 0);
}

// A template keeps the highest score any face of the track gave it as its best match.
TEST_F(IdentificationStageTest, LaterFacesRaiseATemplatesScoreButNeverLowerIt)
{
    enrol(1, galleryA);
    struct Step {
        YInt32 score;
        Matches list;
    };
    for (const Step& step : {Step{60, {{60, 1}}}, Step{50, {{60, 1}}}, Step{70, {{70, 1}}}}) {
        SCOPED_TRACE(step.score);
        TrackRecord* snapshot = identifyFace(faceScoring(galleryA, step.score));
        EXPECT_EQ(scoresAndIds(log.ofKind(ysekSubjectTracked).back().trackBestMatches), step.list);
        writeBack(snapshot);
        EXPECT_EQ(trackList(track()), step.list);
    }
}

TEST_F(IdentificationStageTest, OneBestMatchKeepsTheHighestSeen)
{
    enrol(1, galleryA);
    enrol(2, galleryB);
    for (const Bytes& face : {faceScoring(galleryA, 60), faceScoring(galleryB, 70), faceScoring(galleryA, 65)})
        writeBack(identifyFace(face, 1));
    EXPECT_EQ(trackList(track()), (Matches{{70, 2}}));
}

TEST_F(IdentificationStageTest, FaceWithoutAMatchOrATemplateIsStillTracked)
{
    // An empty watch list.
    writeBack(identifyFace(randomBlock(extractorBlockSize, 24)));
    enrol(1, galleryA);
    writeBack(identifyFace(faceScoring(galleryA, 60)));
    // No template: extraction failed on this face.
    writeBack(identifyFace({}));

    const std::vector<LoggedEvent> tracked = log.ofKind(ysekSubjectTracked);
    ASSERT_EQ(tracked.size(), 3u);
    EXPECT_TRUE(tracked[0].latestBestMatches.empty());
    EXPECT_TRUE(tracked[0].trackBestMatches.empty());
    EXPECT_EQ(tracked[2].latestExtractionStatus, 2);
    EXPECT_EQ(tracked[2].latestTemplate, nullptr);
    EXPECT_TRUE(tracked[2].latestBestMatches.empty());
    EXPECT_EQ(scoresAndIds(tracked[2].trackBestMatches), (Matches{{60, 1}}));
    EXPECT_EQ(trackList(track()), (Matches{{60, 1}}));
    EXPECT_EQ(track().latestBestMatchCount, 0);
}

// Two snapshots of one track identified side by side: each merges into its own copy of
// the track's list, and both matches must reach the track whatever the order.
TEST_F(IdentificationStageTest, SnapshotsIdentifiedSideBySideBothReachTheTrack)
{
    enrol(1, galleryA);
    enrol(2, galleryB);
    TrackRecord* first = identifyFace(faceScoring(galleryA, 60));
    TrackRecord* second = identifyFace(faceScoring(galleryB, 70));
    EXPECT_EQ(scoresAndIds(log.ofKind(ysekSubjectTracked).back().trackBestMatches), (Matches{{70, 2}}));
    writeBack(second);
    writeBack(first);
    EXPECT_EQ(trackList(track()), (Matches{{70, 2}, {60, 1}}));
    EXPECT_EQ(entryBestMatches(track(), 0)[0].Score, 60);
    EXPECT_EQ(entryBestMatches(track(), 1)[0].Score, 70);
    EXPECT_EQ(track().latestBestMatchCount, 1);
}

// A track that ended while its snapshot was being identified: no kind 4 after its kind
// 5, and its results reach no other track, not even a new one in the same slot.
TEST_F(IdentificationStageTest, EndedTrackGetsNoKindFourAndNoResults)
{
    enrol(1, galleryA);
    TrackRecord* snapshot = nullptr;
    TrackingStageAssociate(&tracking, makeWorkItem(kFace, makeFaceTemplate(faceScoring(galleryA, 60))), &snapshot);
    ASSERT_NE(snapshot, nullptr);
    for (YInt32 pass = 0; pass < tracking.trackLife; ++pass) TrackingStageAgeTracks(&tracking);
    ASSERT_EQ(log.countOf(ysekSubjectDisappeared), 1u);

    // The same slot takes a new track before the old snapshot comes back.
    TrackRecord* newSnapshot = identifyFace(randomBlock(extractorBlockSize, 25));
    ASSERT_EQ(newSnapshot->trackIndex, 0);
    ASSERT_EQ(log.countOf(ysekSubjectTracked), 1u);

    IdentificationStageIdentify(&identification, identification.matchers[0], snapshot);
    EXPECT_EQ(log.countOf(ysekSubjectTracked), 1u);
    EXPECT_EQ(snapshot->latestBestMatchCount, 1);
    // The ended track is still there for its snapshot, and goes with it.
    TrackingStageWriteBack(snapshot);
    EXPECT_EQ(track().trackBestMatchCount, 0);
    EXPECT_EQ(track().entries[0].useCount, 1);
}

TEST_F(IdentificationStageTest, StartGivesEveryMatcherTheThreshold)
{
    IdentificationStage stage;
    ASSERT_EQ(IdentificationStageBuild(&stage, 2), 0);
    Ring snapshots;
    ASSERT_EQ(RingInit(&snapshots, 1), 0);
    std::atomic<bool> trackingRunning{true};
    stage.previous = StageFeed{&snapshots, &trackingRunning};
    stage.watchList = &watchList;
    stage.matchingThreshold = 77;
    ASSERT_EQ(IdentificationStageStart(&stage), 0);
    for (HYMatcher matcher : stage.matchers) {
        YInt32 threshold = 0;
        EXPECT_EQ(YObjectGetParameterWithPartW(matcher, 0, Y_PARAMETER_ID(YM_PARAMETER_MATCHING_THRESHOLD, 0, 0),
                                               &threshold),
                  0);
        EXPECT_EQ(threshold, 77);
    }
    // The tracking stage stops first; its stopped queue ends the waiting threads.
    trackingRunning = false;
    RingSetStopped(&snapshots, Y_TRUE);
    IdentificationStageStop(&stage);
    IdentificationStageFree(&stage);
    RingFree(&snapshots, nullptr);
}

} // namespace
