// What the detection and extraction stages share: worker threads that each own a face
// extractor, take their work from the stage before, and put one-face work items into the
// stage's own queue (capacity: the thread count) for the stage after.
#pragma once

#include "biometrics/extractors/face/YFaceExtractor.h"
#include "surveillance/StageEvents.h"
#include "surveillance/StageFeed.h"
#include "surveillance/ThreadPool.h"
#include "surveillance/TrackRecord.h"

#include <atomic>
#include <vector>

// How long a worker waits at a time for work, or for room in its queue.
inline constexpr YUInt32 kFaceStageQueueTimeoutMs = 30000;

struct FaceStage {
    YInt32 threadCount = 0;
    StageEvents events;
    StageFeed previous; // where the threads take their work from
    std::atomic<bool> running{false};
    Ring queue;         // work items for the next stage
    ThreadPool pool;
    std::vector<HYFaceExtractor> extractors; // one per thread, its param

    // What the next stage takes work items from.
    StageFeed output() { return StageFeed{&queue, &running}; }
};

// Sets one extractor up for a run; the first failure ends the start.
typedef YResult (*FaceStageConfigure)(HYFaceExtractor extractor, const void* settings);

// Builds the queue, the pool of threadCount threads running worker and one new extractor
// per thread. -12 "threadCount is out of range" below 1. The stage is freshly
// constructed; on failure it holds what FaceStageFree frees.
YResult FaceStageBuild(FaceStage* stage, YInt32 threadCount, ThreadPoolMain worker);

// Configures every thread's extractor with settings, then starts the threads. -7 when
// running.
YResult FaceStageStart(FaceStage* stage, FaceStageConfigure configure, const void* settings);

// Stops the threads and frees the work items still queued. Does nothing when not running.
void FaceStageStop(FaceStage* stage);

// Frees the extractors, the pool and the queue (with its work items); the threads must
// have stopped.
void FaceStageFree(FaceStage* stage);

// A worker's next piece of work from the previous stage, waiting while both stages run.
// NULL when the worker should end (either stage stopped).
void* FaceStageTake(FaceStage& stage);

// Queues a work item for the next stage, retrying a full queue while the stage runs.
// Whether it was queued; one that was not is freed (with its frame reference).
bool FaceStageQueue(FaceStage& stage, TrackRecord* item);
