#include "surveillance/FaceStage.h"

#include "core/YCheck.h"
#include "core/YObject.h"
#include "surveillance/StageThreads.h"

#include <new>

namespace {

void freeWorkItems(Ring* queue)
{
    void* item = nullptr;
    while (RingDrainPop(queue, &item, 1) >= 0) TrackRecordFree(static_cast<TrackRecord*>(item));
}

YInt32 freeWorkItemPlace(YInt32, void** place)
{
    TrackRecordFree(static_cast<TrackRecord*>(*place));
    *place = nullptr;
    return 0;
}

} // namespace

YResult FaceStageBuild(FaceStage* stage, YInt32 threadCount, ThreadPoolMain worker)
{
    Y_CHECK_NOT_NULL(stage);
    if (threadCount < 1) return y::raiseOutOfRange(L"threadCount");
    stage->threadCount = threadCount;
    Y_RETURN_IF_FAILED(RingInit(&stage->queue, threadCount));
    Y_RETURN_IF_FAILED(ThreadPoolInit(&stage->pool, static_cast<YUInt32>(threadCount)));
    try {
        stage->extractors.reserve(static_cast<size_t>(threadCount));
    } catch (const std::bad_alloc&) {
        return y::raise(Y_ERROR_OUT_OF_MEMORY);
    }
    for (YInt32 index = 0; index < threadCount; ++index) {
        HYFaceExtractor extractor = nullptr;
        Y_RETURN_IF_FAILED(YFaceExtractorCreate(&extractor));
        stage->extractors.push_back(extractor);
        Y_RETURN_IF_FAILED(ThreadPoolSetMain(&stage->pool, index, worker, stage, extractor));
    }
    return 0;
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
    ThreadPoolFree(&stage->pool);
    for (HYFaceExtractor extractor : stage->extractors) YObjectFree(extractor);
    stage->extractors.clear();
    RingFree(&stage->queue, freeWorkItemPlace);
}

void* FaceStageTake(FaceStage& stage)
{
    while (stage.running.load(std::memory_order_acquire) && stage.previous.isRunning()) {
        void* item = nullptr;
        if (RingPop(stage.previous.queue, &item, kFaceStageQueueTimeoutMs) == Y_ERROR_FAILED) return nullptr;
        if (item != nullptr) return item;
    }
    return nullptr;
}

bool FaceStageQueue(FaceStage& stage, TrackRecord* item)
{
    for (;;) {
        void* evicted = nullptr;
        const YResult result = RingPush(&stage.queue, item, &evicted, kFaceStageQueueTimeoutMs);
        TrackRecordFree(static_cast<TrackRecord*>(evicted));
        if (result >= 0) return true;
        if (result != Y_ERROR_OVERFLOW || !stage.running.load(std::memory_order_acquire)) break;
    }
    TrackRecordFree(item);
    return false;
}
