#include "surveillance/CapturingStage.h"

#include "core/YCheck.h"
#include "core/YObject.h"
#include "images/YImageCopy.h"
#include "surveillance/FrameRecord.h"
#include "surveillance/StageThreads.h"

namespace {

// The detection stage takes frames as they come; a frame that finds the queue full this
// long is dropped rather than holding up the camera.
constexpr YUInt32 kQueuePushTimeoutMs = 1;

enum class Grab {
    frame,   // the image is in the record
    ended,   // the camera's stream ended
    failed,  // every attempt failed
    stopped, // the stage was stopped while the camera failed
};

// Asks the camera for the next frame, retrying failures; between attempts it looks at the
// running flag, so that a stop does not wait through the remaining retries.
Grab grabFrame(CapturingStage& stage, HYImage* pImage)
{
    for (int attempt = 1;; ++attempt) {
        *pImage = nullptr;
        if (CameraGetFrame(stage.camera, pImage) >= 0) return *pImage != nullptr ? Grab::frame : Grab::ended;
        // A failed mirror hands back the unmirrored image.
        YObjectFree(*pImage);
        *pImage = nullptr;
        if (!stage.running.load(std::memory_order_acquire)) return Grab::stopped;
        if (attempt == kCapturingGrabAttempts) return Grab::failed;
    }
}

void releaseFrameRecords(Ring* queue)
{
    void* record = nullptr;
    while (RingDrainPop(queue, &record, 1) >= 0) {
        FrameRecord* frame = static_cast<FrameRecord*>(record);
        FrameRecordRelease(&frame);
    }
}

YInt32 releaseFrameRecordPlace(YInt32, void** place)
{
    FrameRecord* frame = static_cast<FrameRecord*>(*place);
    FrameRecordRelease(&frame);
    *place = nullptr;
    return 0;
}

// Stamps and numbers a grabbed frame, adds its grayscale copy and raises kind 1; then
// offers it to the detection stage. The record is handed on or released.
void deliverFrame(CapturingStage& stage, FrameRecord* record, YInt32 frameIndex)
{
    if (YImageCreateFromImage(ypfGrayscale, 0, record->image, &record->grayscaleImage) < 0) {
        FrameRecordRelease(&record);
        return;
    }
    record->frameIndex = frameIndex;
    if (raiseStageEvent(stage.events, ysekFrameCaptured, record) < 0) {
        FrameRecordRelease(&record);
        return;
    }
    void* evicted = nullptr;
    const YResult pushed = RingPush(&stage.queue, record, &evicted, kQueuePushTimeoutMs);
    FrameRecord* evictedRecord = static_cast<FrameRecord*>(evicted);
    FrameRecordRelease(&evictedRecord);
    if (pushed < 0) FrameRecordRelease(&record);
}

void capturingWorker(void* data, void*)
{
    CapturingStage& stage = *static_cast<CapturingStage*>(data);
    YInt32 frameCounter = 0; // numbers the frames of this run from 1
    while (stage.running.load(std::memory_order_acquire)) {
        FrameRecord* record = nullptr;
        if (FrameRecordCreate(&record) < 0) continue;
        const Grab grab = grabFrame(stage, &record->image);
        if (grab != Grab::frame) {
            FrameRecordRelease(&record);
            // The engine stops from another thread: it waits for this one.
            if (grab != Grab::stopped && stage.stopCallback != nullptr) stage.stopCallback(stage.stopArgument);
            return;
        }
        YDateTimeGetUtcNow(&record->timeStamp);
        // A frame dropped later still uses up its number.
        deliverFrame(stage, record, ++frameCounter);
    }
}

} // namespace

YResult CapturingStageBuild(CapturingStage* stage, YInt32 threadCount, CapturingStopCallback stopCallback,
                            void* stopArgument)
{
    Y_CHECK_NOT_NULL(stage);
    if (threadCount != 1)
        return y::raise(Y_ERROR_NOT_IMPLEMENTED, L"Capturing with more than one thread is not implemented");
    stage->threadCount = threadCount;
    stage->stopCallback = stopCallback;
    stage->stopArgument = stopArgument;
    Y_RETURN_IF_FAILED(RingInit(&stage->queue, 1));
    Y_RETURN_IF_FAILED(ThreadPoolInit(&stage->pool, 1));
    return ThreadPoolSetMain(&stage->pool, 0, capturingWorker, stage, nullptr);
}

YResult CapturingStageStart(CapturingStage* stage)
{
    Y_CHECK_NOT_NULL(stage);
    if (stage->running) return y::raise(Y_ERROR_INVALID_OPERATION);
    Y_RETURN_IF_FAILED(CameraStartCapturing(stage->camera));
    const YResult result = startStageThreads(stage->running, &stage->queue, stage->pool);
    if (result < 0) CameraStopCapturing(stage->camera);
    return result;
}

void CapturingStageStop(CapturingStage* stage)
{
    if (stage == nullptr || !stopStageThreads(stage->running, &stage->queue, stage->pool, releaseFrameRecords))
        return;
    CameraStopCapturing(stage->camera);
}

void CapturingStageFree(CapturingStage* stage)
{
    if (stage == nullptr) return;
    stage->camera = nullptr;
    ThreadPoolFree(&stage->pool);
    RingFree(&stage->queue, releaseFrameRecordPlace);
}
