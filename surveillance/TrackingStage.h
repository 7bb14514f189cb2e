// The tracking stage: turns the one-face work items of the extraction stage into tracks.
//
// Its association thread attaches each face to the nearest live track or starts a new
// one (kind 3), ages the tracks and ends them (kind 5), trims their templates and sends a
// snapshot of the track to identification for every face. Its result thread writes the
// identification results back into the tracks.
//
// Slots keep stable addresses: each is allocated alone and only the table of pointers
// grows. A slot holds one reference on its track; a snapshot holds another (TrackLife.h),
// so a track that ends while its snapshots are identified stays alive until the last
// one is done, and the result thread recognises an ended track by its mark.
//
// Locks, always in this order: tracking lock (the slot table), slot lock, track lock,
// then whatever the raise takes.
#pragma once

#include "biometrics/extractors/face/YFaceDetection.h"
#include "biometrics/extractors/face/YFaceExtractor.h"
#include "surveillance/StageEvents.h"
#include "surveillance/StageFeed.h"
#include "surveillance/ThreadPool.h"
#include "surveillance/TrackRecord.h"

#include <atomic>
#include <chrono>
#include <mutex>

// The age of a track is measured on a monotonic clock from its birth, so setting the
// system clock changes nothing; tests put their own clock in its place.
using MonotonicClock = std::chrono::steady_clock::time_point (*)();

// A track older than this accepts no more faces.
inline constexpr std::chrono::hours kTrackMaxAge{10};

struct TrackSlot {
    YDetectedFace face{};                 // the latest face of the track; association compares its rectangle
    YInt32 life = 0;                      // remaining ageing passes
    YInt32 slotIndex = 0;                 // the track index of the track it holds
    TrackRecord* track = nullptr;         // NULL when the slot is free
    std::mutex lock;
    HYFaceExtractor extractor = nullptr;  // generalises the subject templates of its tracks
    std::chrono::steady_clock::time_point bornAt{}; // the track's birth
};

// What the slots' extractors carry: the enrollment settings of the subject templates.
struct SlotExtractorSettings {
    YByte faceQualityThreshold = 128;
    YInt32 maxRecordsPerTemplate = 1;
    YInt32 enrollmentTemplateSize = YFEX_TEMPLATE_SIZE_MEDIUM;
};

struct TrackingStage {
    YInt32 threadCount = 1;
    YInt32 pollTimeoutMs = 20;
    YInt32 trackLife = 50;
    YInt32 lifeDecrement = 1;
    YUInt32 maxTemplateCount = 100;
    StageEvents events;
    StageFeed previous;   // the extraction stage's work items
    StageFeed identified; // the identification stage's snapshots
    std::atomic<bool> associationRunning{false};
    std::atomic<bool> resultRunning{false};
    Ring queue;           // snapshots for identification
    YUInt32 slotCount = 0;
    TrackSlot** slots = nullptr;
    ThreadPool associationPool;
    ThreadPool resultPool;
    std::mutex trackingLock; // guards the slot table and slotSettings
    SlotExtractorSettings slotSettings;
    MonotonicClock now = &std::chrono::steady_clock::now;

    // What identification takes its snapshots from.
    StageFeed output() { return StageFeed{&queue, &associationRunning}; }
};

// Builds the stage with threadCount (only 1: -5 "Tracking with more than one thread is
// not implemented"): one slot with its extractor, the queue and both pools. The stage
// is freshly constructed; on failure it holds what TrackingStageFree frees.
YResult TrackingStageBuild(TrackingStage* stage, YInt32 threadCount);

// Configures every slot's extractor with settings, then starts the association thread.
YResult TrackingStageStartAssociation(TrackingStage* stage, const SlotExtractorSettings& settings);
YResult TrackingStageStartResult(TrackingStage* stage);

// Stops the association thread, discards the queued snapshots and ends every live track
// (kind 5 each). Does nothing when it is not running.
void TrackingStageStopAssociation(TrackingStage* stage);
void TrackingStageStopResult(TrackingStage* stage);

// Frees what the stage holds; both threads must have stopped.
void TrackingStageFree(TrackingStage* stage);

// The association thread's steps, also driven by hand in tests.

// Attaches work item (a one-face record, which the stage takes over) to the nearest live
// track or starts a track with it. *ppSnapshot receives the snapshot to identify, or
// NULL when the face was dropped (closed track, no room) or no snapshot could be made.
void TrackingStageAssociate(TrackingStage* stage, TrackRecord* item, TrackRecord** ppSnapshot);

// One ageing pass: trims every track, lowers its life and ends it at 0 or on an error;
// closes a track older than kTrackMaxAge.
void TrackingStageAgeTracks(TrackingStage* stage);

// The result thread's step: writes an identified snapshot back into its track (unless
// the track ended) and frees it.
void TrackingStageWriteBack(TrackRecord* snapshot);
