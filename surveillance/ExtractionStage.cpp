/*
 * Turns one-face work items into items that carry a face template, on a pool of worker threads.
 * Building, starting, stopping and freeing go straight to the shared face stage; this code
 * supplies the extractor settings and the worker loop. Each worker fills the item's first entry in
 * place and passes the same pointer on, so the item has one owner at a time.
 */
#include "surveillance/ExtractionStage.h"

#include "core/YCheck.h"
#include "core/YParameters.h"

namespace {

YResult configureExtractor(HYFaceExtractor extractor, const void* data)
{
    const auto& settings = *static_cast<const ExtractionSettings*>(data);
    const YInt32 oneRecord = 1;
    const YBool noRadialSymmetry = Y_FALSE;
    Y_RETURN_IF_FAILED(YObjectSetParameterW(extractor, Y_PARAMETER_ID(YFEX_PARAMETER_FACE_QUALITY_THRESHOLD, 0, 0),
                                            &settings.faceQualityThreshold));
    Y_RETURN_IF_FAILED(
        YObjectSetParameterW(extractor, Y_PARAMETER_ID(YFEX_PARAMETER_MAX_RECORDS_PER_TEMPLATE, 0, 0), &oneRecord));
    Y_RETURN_IF_FAILED(
        YObjectSetParameterW(extractor, Y_PARAMETER_ID(YFEX_PARAMETER_USE_RADIAL_SYMMETRY, 0, 0), &noRadialSymmetry));
    return YObjectSetParameterW(extractor, Y_PARAMETER_ID(YFEX_PARAMETER_TEMPLATE_SIZE, 0, 0),
                                &settings.identificationTemplateSize);
}

void extractionWorker(void* data, void* param)
{
    auto& stage = *static_cast<ExtractionStage*>(data);
    auto extractor = static_cast<HYFaceExtractor>(param);
    while (void* item = FaceStageTake(stage)) {
        auto* workItem = static_cast<TrackRecord*>(item);
        // A failed extraction has already freed the item, so the && skips the queueing and the
        // loop takes the next face. A failed queueing ends the worker.
        if (ExtractionStageExtract(extractor, workItem) && !FaceStageQueue(stage, workItem)) break;
    }
}

} // namespace

YResult ExtractionStageBuild(ExtractionStage* stage, YInt32 threadCount)
{
    return FaceStageBuild(stage, threadCount, extractionWorker);
}

YResult ExtractionStageStart(ExtractionStage* stage, const ExtractionSettings& settings)
{
    return FaceStageStart(stage, configureExtractor, &settings);
}

void ExtractionStageStop(ExtractionStage* stage) { FaceStageStop(stage); }

void ExtractionStageFree(ExtractionStage* stage) { FaceStageFree(stage); }

bool ExtractionStageExtract(HYFaceExtractor extractor, TrackRecord* item)
{
    TrackEntry& entry = item->entries[0];
    // Points into the frame's own array, so it must not be used once the item is freed.
    const YDetectedFace& face = entry.frame->faces[item->faceIndex];
    // Only a negative result drops the face. A failed feature location skips the extraction, which
    // reads the detectionDetails it fills.
    if (YFaceExtractorDetectFacialFeatures(extractor, entry.grayscaleImage, &face, &entry.detectionDetails) < 0 ||
        YFaceExtractorExtract(extractor, entry.grayscaleImage, &entry.detectionDetails, &entry.extractionStatus,
                              &entry.faceTemplate) < 0) {
        TrackRecordFree(item);
        return false;
    }
    return true;
}
