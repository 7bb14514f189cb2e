/*
 * Turns each captured frame into one extraction work item per detected face. FaceStage supplies
 * the threads, the queue and start and stop, while the code here supplies the worker loop, the
 * extractor settings and the splitting. The frame's reference count carries ownership: it is set
 * to the number of faces before the first item is queued, and each item or failed face accounts
 * for exactly one reference.
 */
#include "surveillance/DetectionStage.h"

#include "core/YCheck.h"
#include "core/YParameters.h"

namespace {

YResult configureExtractor(HYFaceExtractor extractor, const void* data)
{
    const auto& settings = *static_cast<const DetectionSettings*>(data);
    Y_RETURN_IF_FAILED(YObjectSetParameterW(extractor, Y_PARAMETER_ID(YFEX_PARAMETER_MIN_IOD, 0, 0), &settings.minIod));
    Y_RETURN_IF_FAILED(YObjectSetParameterW(extractor, Y_PARAMETER_ID(YFEX_PARAMETER_MAX_IOD, 0, 0), &settings.maxIod));
    Y_RETURN_IF_FAILED(YObjectSetParameterW(extractor, Y_PARAMETER_ID(YFEX_PARAMETER_CONFIDENCE_THRESHOLD, 0, 0),
                                            &settings.faceConfidenceThreshold));
    return YObjectSetParameterW(extractor, Y_PARAMETER_ID(YFEX_PARAMETER_MAX_ROLL_ANGLE_DEVIATION, 0, 0),
                                &settings.maxRollAngleDeviation);
}

// A one-face work item for face faceIndex of frame, holding one of the frame's references.
YResult makeWorkItem(const DetectionStage& stage, FrameRecord* frame, YInt32 faceIndex, TrackRecord** ppItem)
{
    Y_RETURN_IF_FAILED(TrackRecordCreate(1, stage.bestMatchCapacity, ppItem));
    TrackRecord& item = **ppItem;
    item.entryCount = 1;
    item.faceIndex = faceIndex;
    TrackEntry& entry = item.entries[0];
    // The entry takes over a reference that FrameRecordSetReferences has already counted; nothing
    // is added here, and the image pointers below rely on that reference being held.
    entry.frame = frame;
    entry.image = frame->image;
    entry.grayscaleImage = frame->grayscaleImage;
    entry.frameIndex = frame->frameIndex;
    entry.timeStamp = frame->timeStamp;
    return 0;
}

// Gives back count references of frame: those of faces that got no work item.
void releaseReferences(FrameRecord* frame, YInt32 count)
{
    for (YInt32 index = 0; index < count; ++index) {
        // FrameRecordRelease takes the pointer's address, so it gets a copy and frame stays
        // unchanged for the next pass.
        FrameRecord* reference = frame;
        FrameRecordRelease(&reference);
    }
}

void detectionWorker(void* data, void* param)
{
    auto& stage = *static_cast<DetectionStage*>(data);
    auto extractor = static_cast<HYFaceExtractor>(param);
    while (void* frame = FaceStageTake(stage)) {
        if (!DetectionStageDetect(&stage, extractor, static_cast<FrameRecord*>(frame))) break;
    }
}

} // namespace

YResult DetectionStageBuild(DetectionStage* stage, YInt32 threadCount, YInt32 bestMatchCapacity)
{
    if (stage != nullptr) stage->bestMatchCapacity = bestMatchCapacity;
    return FaceStageBuild(stage, threadCount, detectionWorker);
}

YResult DetectionStageStart(DetectionStage* stage, const DetectionSettings& settings)
{
    return FaceStageStart(stage, configureExtractor, &settings);
}

void DetectionStageStop(DetectionStage* stage) { FaceStageStop(stage); }

void DetectionStageFree(DetectionStage* stage) { FaceStageFree(stage); }

bool DetectionStageDetect(DetectionStage* stage, HYFaceExtractor extractor, FrameRecord* frame)
{
    if (YFaceExtractorDetectFaces(extractor, frame->grayscaleImage, &frame->faceCount, &frame->faces) < 0 ||
        frame->faceCount <= 0 || raiseStageEvent(stage->events, ysekFacesDetected, frame) < 0) {
        // A frame that fails detection, has no faces or whose event fails is dropped, yet the
        // thread goes on to the next one.
        FrameRecordRelease(&frame);
        return true;
    }
    // Read before the first work item leaves: from then on other threads may release it.
    const YInt32 faceCount = frame->faceCount;
    FrameRecordSetReferences(frame, faceCount);
    for (YInt32 faceIndex = 0; faceIndex < faceCount; ++faceIndex) {
        TrackRecord* item = nullptr;
        if (makeWorkItem(*stage, frame, faceIndex, &item) < 0) {
            TrackRecordFree(item);
            releaseReferences(frame, 1);
            continue;
        }
        // An item that could not be queued was freed with its reference.
        if (!FaceStageQueue(*stage, item)) {
            // With 5 faces and a stop at faceIndex 2, items 0 and 1 are queued, item 2 is already
            // freed, and 5 - 2 - 1 = 2 references go back for faces 3 and 4.
            releaseReferences(frame, faceCount - faceIndex - 1);
            return false;
        }
    }
    return true;
}
