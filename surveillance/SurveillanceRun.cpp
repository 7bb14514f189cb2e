// Starting and stopping the engine, and the one-shot thread through which a run that
// ended by itself (end of the camera's stream, a camera that keeps failing) stops.
#include "surveillance/SurveillanceInternal.h"

#include "core/YCheck.h"

#include <string>
#include <system_error>

namespace {

// A copy of the calling thread's error record, put back later: stopping the stages runs
// functions that clear the record, while a failed start must leave the failure that
// made it fail, and Stop leaves its caller's record alone.
class KeptErrorRecord {
public:
    KeptErrorRecord()
    {
        const YErrorRecord* record = YErrorGetLast();
        if (record == nullptr) return;
        held_ = true;
        code_ = record->code;
        message_ = textOf(record->message);
        paramName_ = textOf(record->paramName);
        externalCall_ = textOf(record->externalCall);
        hasParamName_ = record->paramName != nullptr;
        hasExternalCall_ = record->externalCall != nullptr;
        externalValue_ = record->externalValue;
        externalCode_ = record->externalCode;
    }

    ~KeptErrorRecord()
    {
        if (!held_) {
            YErrorClear();
            return;
        }
        YErrorSetStrings(code_, message_.c_str(), hasParamName_ ? paramName_.c_str() : nullptr,
                         hasExternalCall_ ? externalCall_.c_str() : nullptr, externalValue_, externalCode_, Y_FALSE);
    }

    KeptErrorRecord(const KeptErrorRecord&) = delete;
    KeptErrorRecord& operator=(const KeptErrorRecord&) = delete;

private:
    static std::wstring textOf(const YWChar* text) { return text != nullptr ? std::wstring(text) : std::wstring(); }

    bool held_ = false;
    YResult code_ = 0;
    std::wstring message_, paramName_, externalCall_;
    bool hasParamName_ = false;
    bool hasExternalCall_ = false;
    YInt32 externalValue_ = 0;
    YInt32 externalCode_ = 0;
};

DetectionSettings detectionSettingsOf(const Surveillance& surveillance)
{
    const DetectionParameters& detection = surveillance.Detection;
    return DetectionSettings{detection.MinIod, detection.MaxIod, detection.FaceConfidenceThreshold,
                             detection.MaxRollAngleDeviation};
}

// The extraction threads' extractors make identification templates of one record each.
ExtractionSettings extractionSettingsOf(const Surveillance& surveillance)
{
    return ExtractionSettings{surveillance.Extraction.FaceQualityThreshold,
                              surveillance.Extraction.IdentificationTemplateSize};
}

// What the track slots' extractors get: the subject templates' settings.
SlotExtractorSettings slotSettingsOf(const Surveillance& surveillance)
{
    return SlotExtractorSettings{surveillance.Extraction.FaceQualityThreshold,
                                 surveillance.Extraction.MaxRecordsPerTemplate,
                                 surveillance.Extraction.EnrollmentTemplateSize};
}

// Hands the current parameters to the stages and starts them in pipeline order. The
// caller stops whatever started when this fails.
YResult startStages(Surveillance& surveillance)
{
    SurveillanceEngine& engine = *surveillance.engine;
    if (engine.source == nullptr)
        return y::raise(Y_ERROR_INVALID_OPERATION, L"Set at least one source to start surveillance");
    // A failed thread-count change may have left the engine without some of its stages.
    if (!engine.capturing || !engine.detection || !engine.extraction || !engine.tracking || !engine.identification)
        return y::raise(Y_ERROR_INVALID_OPERATION);

    engine.capturing->camera = engine.source;
    Y_RETURN_IF_FAILED(CapturingStageStart(engine.capturing.get()));
    Y_RETURN_IF_FAILED(DetectionStageStart(engine.detection.get(), detectionSettingsOf(surveillance)));
    Y_RETURN_IF_FAILED(ExtractionStageStart(engine.extraction.get(), extractionSettingsOf(surveillance)));
    engine.tracking->maxTemplateCount = surveillance.Tracking.MaxTemplateCount;
    Y_RETURN_IF_FAILED(TrackingStageStartAssociation(engine.tracking.get(), slotSettingsOf(surveillance)));
    engine.identification->matchingThreshold = surveillance.Identification.MatchingThreshold;
    engine.identification->maxBestMatchCount = surveillance.Identification.MaxBestMatchCount;
    Y_RETURN_IF_FAILED(IdentificationStageStart(engine.identification.get()));
    return TrackingStageStartResult(engine.tracking.get());
}

YResult startSurveillance(Surveillance& surveillance)
{
    SurveillanceEngine& engine = *surveillance.engine;
    std::lock_guard guard(engine.lock);
    if (engine.started) return y::raise(Y_ERROR_INVALID_OPERATION, L"Surveillance is already started");
    engine.started = true;
    // Read by the capturing thread when it asks for a stop; the thread starts after this.
    engine.run.fetch_add(1, std::memory_order_acq_rel);
    const YResult result = startStages(surveillance);
    if (result < 0) {
        // The record describes the first failure, not what stopping the rest did.
        KeptErrorRecord kept;
        SurveillanceStop(&surveillance);
        return result;
    }
    EventDispatcherNotifyRunningState(&engine.dispatcher);
    return 0;
}

} // namespace

void SurveillanceStop(Surveillance* surveillance)
{
    // The instance's parameters are reset before its run-time parts exist.
    if (surveillance->engine == nullptr) return;
    SurveillanceEngine& engine = *surveillance->engine;
    std::lock_guard guard(engine.lock);
    if (!engine.started.exchange(false)) return;
    KeptErrorRecord kept;
    CapturingStageStop(engine.capturing.get());
    DetectionStageStop(engine.detection.get());
    ExtractionStageStop(engine.extraction.get());
    // Ends every live track (kind 5).
    TrackingStageStopAssociation(engine.tracking.get());
    IdentificationStageStop(engine.identification.get());
    TrackingStageStopResult(engine.tracking.get());
    EventDispatcherNotifyRunningState(&engine.dispatcher);
}

void SurveillanceStopRun(Surveillance* surveillance, YUInt64 run)
{
    SurveillanceEngine& engine = *surveillance->engine;
    std::lock_guard guard(engine.lock);
    if (engine.run.load(std::memory_order_acquire) == run) SurveillanceStop(surveillance);
}

void SurveillanceJoinStopThreads(SurveillanceEngine& engine)
{
    std::vector<std::thread> pending;
    {
        std::lock_guard guard(engine.stopThreadsLock);
        pending.swap(engine.stopThreads);
    }
    for (std::thread& thread : pending) {
        // A running-state callback on a stop thread may free or restart the engine: that
        // thread cannot wait for itself, and ends on its own right after.
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    }
}

void SurveillanceRequestStop(void* argument)
{
    auto* surveillance = static_cast<Surveillance*>(argument);
    SurveillanceEngine& engine = *surveillance->engine;
    // The capturing thread of this run asks: Stop waits for that thread before a new run
    // can begin, so the number read here is its own run's.
    const YUInt64 run = engine.run.load(std::memory_order_acquire);
    std::lock_guard guard(engine.stopThreadsLock);
    try {
        engine.stopThreads.emplace_back(SurveillanceStopRun, surveillance, run);
    } catch (const std::system_error&) {
        // No thread to stop with: the run stays started until the caller stops it.
    } catch (const std::bad_alloc&) {
    }
}

extern "C" {

YResult YSurveillanceStart(HYSurveillance hSurveillance)
{
    YResult result = 0;
    Surveillance* surveillance = enterSurveillance(hSurveillance, &result);
    if (surveillance == nullptr) return result;
    // A previous run that stopped itself may still be stopping: let it finish first, so
    // that its stop cannot reach the run started now.
    SurveillanceJoinStopThreads(*surveillance->engine);
    return startSurveillance(*surveillance);
}

YResult YSurveillanceStop(HYSurveillance hSurveillance)
{
    YResult result = 0;
    Surveillance* surveillance = enterSurveillance(hSurveillance, &result, false);
    if (surveillance == nullptr) return result;
    SurveillanceStop(surveillance);
    return 0;
}

} // extern "C"
