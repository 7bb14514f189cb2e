/*
 * Runs the life cycle of a stage whose threads each own a face extractor, and the take and queue
 * steps of their loop. Work comes from the previous stage's queue and goes into the stage's own.
 * Items still in the own queue are freed at stop, or at the latest with the queue.
 */
#include "surveillance/FaceStage.h"

#include "core/YCheck.h"
#include "core/YObject.h"
#include "surveillance/StageThreads.h"


namespace {

void freeWorkItems(Ring* queue)
{
    // RingPop would return at once on a stopped ring and leave its items unfreed; the drain ends
    // with -8 after 1 ms without an item.
    void* item = nullptr;
    while (RingDrainPop(queue, &item, 1) >= 0) TrackRecordFree(static_cast<TrackRecord*>(item));
}

YInt32 freeWorkItemPlace(YInt32, void** place)
{
    TrackRecordFree(static_cast<TrackRecord*>(*place));
    *place = nullptr;
    // A non-zero answer would end RingFree's walk and leak the items in later places.
    return 0;
}

} // namespace

YResult FaceStageBuild(FaceStage* stage, YInt32 threadCount, ThreadPoolMain worker)
{
    Y_CHECK_NOT_NULL(stage);
    stage->threadCount = threadCount;
    return buildStageThreads(&stage->queue, stage->pool, stage->extractors, threadCount, YFaceExtractorCreate, worker,
                             stage);
}

YResult FaceStageStart(FaceStage* stage, FaceStageConfigure configure, const void* settings)
{
    Y_CHECK_NOT_NULL(stage);
    if (stage->running) return y::raise(Y_ERROR_INVALID_OPERATION);
    for (HYFaceExtractor extractor : stage->extractors) Y_RETURN_IF_FAILED(configure(extractor, settings));
    return startStageThreads(stage->running, &stage->queue, stage->pool);
}

void FaceStageStop(FaceStage* stage)
{
    if (stage != nullptr) stopStageThreads(stage->running, &stage->queue, stage->pool, freeWorkItems);
}

void FaceStageFree(FaceStage* stage)
{
    if (stage == nullptr) return;
    // The extractors are the threads' params, so the pool goes first.
    ThreadPoolFree(&stage->pool);
    for (HYFaceExtractor extractor : stage->extractors) YObjectFree(extractor);
    stage->extractors.clear();
    RingFree(&stage->queue, freeWorkItemPlace);
}

void* FaceStageTake(FaceStage& stage)
{
    while (stage.running.load(std::memory_order_acquire) && stage.previous.isRunning()) {
        void* item = nullptr;
        // A time-out leaves item NULL, and the loop checks both running flags again before waiting
        // on.
        if (RingPop(stage.previous.queue, &item, kFaceStageQueueTimeoutMs) == Y_ERROR_FAILED) return nullptr;
        if (item != nullptr) return item;
    }
    return nullptr;
}

bool FaceStageQueue(FaceStage& stage, TrackRecord* item)
{
    return queueWhileRunning(&stage.queue, item, kFaceStageQueueTimeoutMs, stage.running,
                             [](void* record) { TrackRecordFree(static_cast<TrackRecord*>(record)); });
}
