// Building and freeing the engine's stages, and the links between them.
#include "surveillance/SurveillanceInternal.h"

#include "core/YCheck.h"

#include <new>

namespace {

// The reset destroys a stage still held here without calling its free function, so old stages must
// go through SurveillanceFreeStages before a rebuild.
template <typename Stage>
YResult makeStage(std::unique_ptr<Stage>& stage)
{
    stage.reset(new (std::nothrow) Stage());
    return stage ? 0 : y::raise(Y_ERROR_OUT_OF_MEMORY);
}

} // namespace

// Each stage is made, given the event sinks, linked and then built. The links form the chain
// capturing, detection, extraction, tracking, identification, with identification's output leading
// back to tracking. The first failure returns at once, leaving later stages null and links to them
// unset.
YResult SurveillanceBuildStages(Surveillance* surveillance)
{
    SurveillanceEngine& engine = *surveillance->engine;
    const StageEvents events = dispatcherEvents(&engine.dispatcher);

    Y_RETURN_IF_FAILED(makeStage(engine.tracking));
    engine.tracking->events = events;
    Y_RETURN_IF_FAILED(TrackingStageBuild(engine.tracking.get(), surveillance->Tracking.ThreadCount));

    Y_RETURN_IF_FAILED(makeStage(engine.capturing));
    engine.capturing->events = events;
    // The capturing stage keeps the instance as the argument for SurveillanceRequestStop, so the
    // instance must outlive the stage.
    Y_RETURN_IF_FAILED(CapturingStageBuild(engine.capturing.get(), surveillance->Capturing.ThreadCount,
                                            SurveillanceRequestStop, surveillance));

    Y_RETURN_IF_FAILED(makeStage(engine.detection));
    engine.detection->events = events;
    engine.detection->previous = engine.capturing->output();
    Y_RETURN_IF_FAILED(DetectionStageBuild(engine.detection.get(), surveillance->Detection.ThreadCount,
                                           surveillance->Identification.MaxBestMatchCount));

    Y_RETURN_IF_FAILED(makeStage(engine.extraction));
    engine.extraction->events = events;
    engine.extraction->previous = engine.detection->output();
    // Tracking was made first, before its input existed, so its link can only be set now.
    engine.tracking->previous = engine.extraction->output();
    Y_RETURN_IF_FAILED(ExtractionStageBuild(engine.extraction.get(), surveillance->Extraction.ThreadCount));

    Y_RETURN_IF_FAILED(makeStage(engine.identification));
    IdentificationStage& identification = *engine.identification;
    identification.events = events;
    identification.watchList = &engine.watchList;
    identification.previous = engine.tracking->output();
    // Taken before IdentificationStageBuild runs, so output() must give a lasting queue address on
    // a stage that is only constructed.
    engine.tracking->identified = identification.output();
    return IdentificationStageBuild(&identification, surveillance->Identification.ThreadCount);
}

// The null checks cover a build that failed part way, and since each reset leaves null, a second
// call finds no stage to free.
void SurveillanceFreeStages(Surveillance* surveillance)
{
    SurveillanceEngine& engine = *surveillance->engine;
    // Only the pointer is dropped, as the camera is not owned; startStages then refuses to start
    // until a source is set again.
    engine.source = nullptr;
    if (engine.capturing) {
        CapturingStageFree(engine.capturing.get());
        engine.capturing.reset();
    }
    if (engine.tracking) {
        TrackingStageFree(engine.tracking.get());
        engine.tracking.reset();
    }
    if (engine.detection) {
        DetectionStageFree(engine.detection.get());
        engine.detection.reset();
    }
    if (engine.extraction) {
        ExtractionStageFree(engine.extraction.get());
        engine.extraction.reset();
    }
    if (engine.identification) {
        IdentificationStageFree(engine.identification.get());
        engine.identification.reset();
    }
}
