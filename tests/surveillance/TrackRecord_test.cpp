/*
 * Checks how a track record grows, is copied into a snapshot and is freed, with ownership measured
 * by counting freed objects. An entry made here brings one template, and a frame brings two images
 * that go when its last reference is released, so the expected sums are written as templates plus
 * images. A full free releases what the entries own, while a shell free releases the record alone;
 * snapshots and emptied work items need the latter because their entries' objects belong to a
 * track.
 */
#include "surveillance/TrackRecord.h"

#include "pipeline_records.h"
#include "support/error_assertions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Best matches per entry. They lie in one flat array of capacity times this number, so four
// entries have twelve places.
constexpr YInt32 kMatches = 3;

class TrackRecordTest : public ::testing::Test {
protected:
    void SetUp() override { ytest::resetCountedObjectFrees(); }

    // Starts with room for one entry by default, so that a few appends already force growth. The
    // record borrows the fixture's lock. The creation is checked with EXPECT because ASSERT cannot
    // be used in a function that returns a value.
    TrackRecord* makeTrack(YInt32 capacity = 1)
    {
        TrackRecord* track = nullptr;
        EXPECT_EQ(TrackRecordCreate(capacity, kMatches, &track), 0);
        if (track != nullptr) track->lock = &lock;
        return track;
    }

    // The reference count must equal the number of entries that will hold the frame, as each gives
    // back one when it is released.
    FrameRecord* makeFrame(YInt32 references) { return ytest::makeFrame(0, references); }

    // Appends an entry holding one reference of frame, with a counted template and a
    // first best match scored after its frame index.
    void append(TrackRecord* track, FrameRecord* frame, YInt32 frameIndex)
    {
        ytest::appendEntry(track, frame, frameIndex);
        entryBestMatches(*track, track->entryCount - 1)[0] = YsedMatch{frameIndex * 10, &track->entries};
    }

    std::recursive_mutex lock;
};

TEST_F(TrackRecordTest, CreatesAnEmptyTaggedRecord)
{
    TrackRecord* track = makeTrack(4);
    EXPECT_EQ(track->tag, 96);
    EXPECT_EQ(track->capacity, 4);
    EXPECT_EQ(track->bestMatchCapacity, kMatches);
    EXPECT_EQ(track->entryCount, 0);
    for (YInt32 place = 0; place < 4 * kMatches; ++place) EXPECT_EQ(track->entryBestMatches[place].Score, 0);
    TrackRecordFree(track);
}

TEST_F(TrackRecordTest, GrowsByDoublingAndKeepsItsEntries)
{
    TrackRecord* track = makeTrack();
    std::vector<YInt32> capacities{track->capacity};
    for (YInt32 frameIndex = 1; frameIndex <= 8; ++frameIndex) {
        append(track, makeFrame(1), frameIndex);
        if (capacities.back() != track->capacity) capacities.push_back(track->capacity);
        ASSERT_LE(track->entryCount, track->capacity);
    }
    // The eighth entry already brings the capacity to 16, so room is made before the record is
    // completely full.
    EXPECT_EQ(capacities, (std::vector<YInt32>{1, 2, 4, 8, 16}));
    for (YInt32 index = 0; index < track->entryCount; ++index) {
        EXPECT_EQ(track->entries[index].frameIndex, index + 1);
        // The score was derived from the frame index, so this shows that the rows of matches moved
        // together with their entries: entry 2 has frame index 3 and score 30.
        EXPECT_EQ(entryBestMatches(*track, index)[0].Score, (index + 1) * 10);
    }
    TrackRecordFree(track);
    // Eight templates, and the two images of each of the eight frames.
    EXPECT_EQ(ytest::countedObjectFrees(), 8 + 16);
}

TEST_F(TrackRecordTest, SnapshotIsUntouchedByLaterAppendsAndItsShellFreesNothing)
{
    TrackRecord* track = makeTrack();
    append(track, makeFrame(1), 1);
    append(track, makeFrame(1), 2);
    track->trackBestMatches[0] = YsedMatch{77, nullptr};
    track->trackBestMatchCount = 1;
    track->latestBestMatchCount = 1;
    track->trackIndex = 5;
    track->errorCode = Y_ERROR_FAILED;
    track->closed = Y_TRUE;
    track->entries[1].useCount = 2;

    TrackRecord* snapshot = nullptr;
    ASSERT_EQ(TrackRecordCopy(track, track->capacity, &snapshot), 0);
    append(track, makeFrame(1), 3);
    // Overwrites the track's scores after the copy. The snapshot still showing 10 and 77 proves
    // that it has match arrays of its own.
    entryBestMatches(*track, 0)[0].Score = 1;
    track->trackBestMatches[0].Score = 1;

    EXPECT_EQ(snapshot->parent, track);
    EXPECT_EQ(snapshot->lock, &lock);
    EXPECT_EQ(snapshot->entryCount, 2);
    EXPECT_EQ(snapshot->trackIndex, 5);
    EXPECT_EQ(snapshot->latestBestMatchCount, 1);
    EXPECT_EQ(snapshot->trackBestMatchCount, 1);
    EXPECT_EQ(snapshot->trackBestMatches[0].Score, 77);
    EXPECT_EQ(entryBestMatches(*snapshot, 0)[0].Score, 10);
    EXPECT_EQ(snapshot->entries[1].frameIndex, 2);
    EXPECT_EQ(snapshot->entries[1].useCount, 2);
    // The same pointer, not a second template: the snapshot borrows it from the track.
    EXPECT_EQ(snapshot->entries[1].faceTemplate, track->entries[1].faceTemplate);
    // What belongs to the track alone is not copied.
    EXPECT_EQ(snapshot->errorCode, 0);
    EXPECT_EQ(snapshot->closed, Y_FALSE);

    // The borrowing snapshot goes first and frees no counted object. The track then frees three
    // templates and the two images of each of three frames.
    TrackRecordFreeShell(snapshot);
    EXPECT_EQ(ytest::countedObjectFrees(), 0);
    TrackRecordFree(track);
    EXPECT_EQ(ytest::countedObjectFrees(), 3 + 6);
}

TEST_F(TrackRecordTest, FreeingReleasesASharedFrameOnceAndReleasedFramesNotAgain)
{
    TrackRecord* track = makeTrack();
    // Two nearby faces of one frame joined the same track: each entry holds a reference.
    FrameRecord* shared = makeFrame(2);
    append(track, shared, 1);
    append(track, shared, 1);
    // The third entry's frame was already released by the track.
    append(track, makeFrame(1), 2);
    // Two images go here, while the entry keeps its template.
    FrameRecordRelease(&track->entries[2].frame);
    EXPECT_EQ(ytest::countedObjectFrees(), 2);

    TrackRecordFree(track);
    // The two images already gone, the two of the shared frame, and three templates: seven in all,
    // with nothing counted twice.
    EXPECT_EQ(ytest::countedObjectFrees(), 2 + 2 + 3);
}

TEST_F(TrackRecordTest, WorkItemShellLeavesItsMovedEntryAlone)
{
    TrackRecord* workItem = makeTrack();
    FrameRecord* frame = makeFrame(1);
    append(workItem, frame, 1);
    TrackRecord* track = makeTrack();
    append(track, makeFrame(1), 0);
    ASSERT_EQ(TrackRecordGrow(track), 0);
    // A plain copy hands the template and frame reference to the track. The work item still holds
    // the same pointers, so a full free of it would release them a second time.
    track->entries[track->entryCount++] = workItem->entries[0];
    TrackRecordFreeShell(workItem);
    EXPECT_EQ(ytest::countedObjectFrees(), 0);
    TrackRecordFree(track);
    EXPECT_EQ(ytest::countedObjectFrees(), 2 + 4);
}

TEST(TrackRecordArguments, RefusesCapacitiesThatCannotHoldTheRecord)
{
    TrackRecord* record = nullptr;
    EXPECT_Y_ERROR(TrackRecordCreate(0, 1, &record), Y_ERROR_ARGUMENT_OUT_OF_RANGE, L"capacity is out of range",
                   L"capacity");
    EXPECT_Y_ERROR(TrackRecordCreate(1, -1, &record), Y_ERROR_ARGUMENT_OUT_OF_RANGE,
                   L"bestMatchCapacity is less than zero", L"bestMatchCapacity");
    EXPECT_EQ(record, nullptr);

    ASSERT_EQ(TrackRecordCreate(2, 0, &record), 0);
    // Claims two entries without filling them, which is enough to make a copy with room for one
    // impossible.
    record->entryCount = 2;
    TrackRecord* copy = nullptr;
    EXPECT_Y_ERROR(TrackRecordCopy(record, 1, &copy), Y_ERROR_ARGUMENT_OUT_OF_RANGE, L"capacity is out of range",
                   L"capacity");
    EXPECT_EQ(copy, nullptr);
    // The claimed entries own nothing, so the shell is all there is to free.
    TrackRecordFreeShell(record);
}

} // namespace
