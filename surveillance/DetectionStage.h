// The detection stage: its threads take frames from the capturing stage, find the faces
// in each frame's grayscale copy, raise kind 2 (FacesDetected) for a frame with faces and
// split the frame into one work item per face for the extraction stage. The frame's
// reference count becomes its face count, one reference per work item; every face that
// gets no work item (the stage stopped, a record could not be made) gives its reference
// back, so the frame is freed all the same.
#pragma once

#include "surveillance/FaceStage.h"

// What each detection thread's extractor gets at start.
struct DetectionSettings {
    YInt32 minIod = 40;
    YInt32 maxIod = 4000;
    YDouble faceConfidenceThreshold = 52.0;
    YInt16 maxRollAngleDeviation = 15;
};

struct DetectionStage : FaceStage {
    // The best-match capacity of every work item, and so of every track: the engine's
    // MaxBestMatchCount when the stage was built.
    YInt32 bestMatchCapacity = 10;
};

// Builds threadCount threads, each with its extractor, and a queue of threadCount places.
YResult DetectionStageBuild(DetectionStage* stage, YInt32 threadCount, YInt32 bestMatchCapacity);
YResult DetectionStageStart(DetectionStage* stage, const DetectionSettings& settings);
void DetectionStageStop(DetectionStage* stage);
void DetectionStageFree(DetectionStage* stage);

// One frame's detection with extractor, as a thread runs it: the frame is released or
// handed out in work items. Whether the thread goes on (false once the stage stopped).
bool DetectionStageDetect(DetectionStage* stage, HYFaceExtractor extractor, FrameRecord* frame);
