// The identification stage: matches the newest face of every track snapshot against the
// watch list, keeps the face's best matches, merges the best of them into the
// snapshot's list of the track's best matches, raises kind 4 (SubjectTracked) and
// hands the snapshot to the tracking stage's result thread.
//
// Each thread owns one fusion matcher. Kind 4 is raised under the track's lock and only
// for a track that has not ended, so it never follows the track's kind 5.
#pragma once

#include "biometrics/matchers/YMatcher.h"
#include "surveillance/StageEvents.h"
#include "surveillance/StageFeed.h"
#include "surveillance/ThreadPool.h"
#include "surveillance/TrackRecord.h"
#include "surveillance/WatchList.h"

#include <atomic>
#include <vector>

struct IdentificationStage {
    YInt32 threadCount = 2;
    YInt32 matchingThreshold = 48;
    YInt32 maxBestMatchCount = 10;
    StageEvents events;
    WatchList* watchList = nullptr;
    StageFeed previous; // the tracking stage's snapshots
    std::atomic<bool> running{false};
    Ring queue;         // identified snapshots for the tracking stage's result thread
    ThreadPool pool;
    std::vector<HYMatcher> matchers; // one per thread

    // What the tracking stage's result thread takes identified snapshots from.
    StageFeed output() { return StageFeed{&queue, &running}; }
};

// Builds the queue (capacity threadCount), the pool and one matcher per thread. The
// stage is freshly constructed; on failure it holds what IdentificationStageFree frees.
YResult IdentificationStageBuild(IdentificationStage* stage, YInt32 threadCount);

// Gives every matcher the stage's MatchingThreshold, then starts the threads.
YResult IdentificationStageStart(IdentificationStage* stage);

// Stops the threads and discards the queued snapshots. Does nothing when not running.
void IdentificationStageStop(IdentificationStage* stage);

// Frees the matchers, the pool and the queue; the threads must have stopped.
void IdentificationStageFree(IdentificationStage* stage);

// One snapshot's identification with matcher, as a thread runs it: the latest entry's
// best matches, the merge into the snapshot's track list, then kind 4 unless the track
// has ended.
void IdentificationStageIdentify(IdentificationStage* stage, HYMatcher matcher, TrackRecord* snapshot);
