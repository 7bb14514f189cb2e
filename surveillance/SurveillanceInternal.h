// The engine's instance: the object header, a pointer to its run-time parts (locks,
// stages, dispatcher, watch list), and the parameter groups, one plain structure per
// stage that the parameter engine addresses by offset. The stages take their values
// from these groups when they are built and when the engine starts.
#pragma once

#include "surveillance/CapturingStage.h"
#include "surveillance/DetectionStage.h"
#include "surveillance/EventDispatcher.h"
#include "surveillance/ExtractionStage.h"
#include "surveillance/IdentificationStage.h"
#include "surveillance/TrackingStage.h"
#include "surveillance/WatchList.h"
#include "surveillance/YSurveillance.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct CapturingParameters {
    YInt32 ThreadCount;
};

struct DetectionParameters {
    YInt32 ThreadCount;
    YInt32 MinIod;
    YInt32 MaxIod;
    YDouble FaceConfidenceThreshold;
    YInt16 MaxRollAngleDeviation;
};

struct ExtractionParameters {
    YInt32 ThreadCount;
    YByte FaceQualityThreshold;
    YInt32 MaxRecordsPerTemplate;
    YInt32 EnrollmentTemplateSize;
    YInt32 IdentificationTemplateSize;
};

struct IdentificationParameters {
    YInt32 ThreadCount;
    YInt32 MatchingThreshold;
    YInt32 MaxBestMatchCount;
};

struct TrackingParameters {
    YInt32 ThreadCount;
    YUInt32 MaxTemplateCount;
};

// What lives beside the parameters; made at creation, freed by dispose.
struct SurveillanceEngine {
    std::atomic<bool> started{false};
    std::recursive_mutex lock; // start, stop and dispose
    // Numbers the runs: Start takes the next number before it starts the threads, so
    // a stop requested by a run's capturing thread can tell whether that run still goes.
    std::atomic<YUInt64> run{0};
    // The one-shot threads that stop a run which ended by itself. Start and dispose wait
    // for them (outside the engine lock), so none outlives the engine or stops a later run.
    std::mutex stopThreadsLock;
    std::vector<std::thread> stopThreads;
    bool holdsCameraMan = false;
    // Stages live from creation (or the last MaxThreadCount change) to dispose.
    std::unique_ptr<TrackingStage> tracking;
    std::unique_ptr<CapturingStage> capturing;
    std::unique_ptr<DetectionStage> detection;
    std::unique_ptr<ExtractionStage> extraction;
    std::unique_ptr<IdentificationStage> identification;
    // The one source camera: neither owned nor referenced (the camera manager owns it).
    // It belongs with the capturing stage, which takes it as its camera at start, so
    // freeing the stages clears it.
    HCamera source = nullptr;
    EventDispatcher dispatcher;
    WatchList watchList;
};

struct Surveillance {
    YObject base;
    SurveillanceEngine* engine;
    CapturingParameters Capturing;
    DetectionParameters Detection;
    ExtractionParameters Extraction;
    IdentificationParameters Identification;
    TrackingParameters Tracking;
};

extern const YParameterBlock surveillanceParameterBlock;

inline Surveillance* surveillanceOf(HYSurveillance handle) { return reinterpret_cast<Surveillance*>(handle); }

// The start of every public entry point: clears the error record (unless the entry
// point keeps it) and checks the handle. The engine, or NULL with the check's code in
// *pResult.
Surveillance* enterSurveillance(HYSurveillance hSurveillance, YResult* pResult, bool clearError = true);

// Whether Start has run and Stop has not (read without the engine lock).
bool surveillanceStarted(const Surveillance* surveillance);

// Writes every parameter's default (thread counts 1, 2, 2, 2, 1); the stages are not
// rebuilt (a tracking stage carries its fixed time-out, life and decrement itself).
void SurveillanceWriteDefaults(Surveillance* surveillance);

// Stops a started engine: the stages in pipeline order, then the running-state
// callbacks. Does nothing when stopped. Keeps the calling thread's error record.
void SurveillanceStop(Surveillance* surveillance);

// Stops the engine only while it still runs the given run (the one-shot stop thread's
// work: a run that ended by itself must not stop a later one).
void SurveillanceStopRun(Surveillance* surveillance, YUInt64 run);

// Waits for every one-shot stop thread; the caller must not hold the engine lock, which
// they take.
void SurveillanceJoinStopThreads(SurveillanceEngine& engine);

// The capturing stage's stop callback: a one-shot thread that stops the current run.
void SurveillanceRequestStop(void* surveillance);

// Builds the stages in creation order with the current thread counts, and links them to
// each other, to the dispatcher and to the watch list. On failure the stages built so
// far stay; SurveillanceFreeStages frees them.
YResult SurveillanceBuildStages(Surveillance* surveillance);

// Frees the stages in dispose order, which also clears the source; they must have
// stopped.
void SurveillanceFreeStages(Surveillance* surveillance);
