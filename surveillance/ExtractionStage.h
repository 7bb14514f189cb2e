// The extraction stage: its threads take one-face work items from the detection stage,
// locate the eyes and facial features of the item's face and extract a face template at
// the identification template size, then hand the item to the tracking stage. An item
// whose extraction found no template goes on with its status and without a template; a
// failed feature location or extraction drops the face.
#pragma once

#include "surveillance/FaceStage.h"

// What each extraction thread's extractor gets at start (one record per template, no
// radial symmetry, whatever the engine's enrollment settings).
struct ExtractionSettings {
    YByte faceQualityThreshold = 128;
    YInt32 identificationTemplateSize = YFEX_TEMPLATE_SIZE_MEDIUM;
};

using ExtractionStage = FaceStage;

YResult ExtractionStageBuild(ExtractionStage* stage, YInt32 threadCount);
YResult ExtractionStageStart(ExtractionStage* stage, const ExtractionSettings& settings);
void ExtractionStageStop(ExtractionStage* stage);
void ExtractionStageFree(ExtractionStage* stage);

// One work item's extraction with extractor, as a thread runs it. Whether the item is
// still there to be queued (a failure frees it).
bool ExtractionStageExtract(HYFaceExtractor extractor, TrackRecord* item);
