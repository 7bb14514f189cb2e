#include "surveillance/IdentificationStage.h"

#include "core/YCheck.h"
#include "core/YObject.h"
#include "core/YParameters.h"
#include "surveillance/BestMatchMerge.h"
#include "surveillance/StageThreads.h"
#include "surveillance/TrackLife.h"


namespace {

constexpr YUInt32 kQueueTimeoutMs = 30000;

// Hands an identified snapshot on, retrying a full queue while the stage runs. Whether
// it was queued; one that was not is discarded.
bool queueSnapshot(IdentificationStage& stage, TrackRecord* snapshot)
{
    return queueWhileRunning(&stage.queue, snapshot, kQueueTimeoutMs, stage.running,
                             [](void* item) { TrackSnapshotDiscard(static_cast<TrackRecord*>(item)); });
}

void identificationWorker(void* data, void* param)
{
    IdentificationStage& stage = *static_cast<IdentificationStage*>(data);
    HYMatcher matcher = static_cast<HYMatcher>(param);
    while (stage.running && stage.previous.isRunning()) {
        void* snapshot = nullptr;
        if (RingPop(stage.previous.queue, &snapshot, kQueueTimeoutMs) == Y_ERROR_FAILED) break;
        if (snapshot == nullptr) continue;
        IdentificationStageIdentify(&stage, matcher, static_cast<TrackRecord*>(snapshot));
        if (!queueSnapshot(stage, static_cast<TrackRecord*>(snapshot))) break;
    }
}

// The latest entry's best matches against the watch list; none when it cannot be
// identified (no template, say).
void identifyLatest(IdentificationStage& stage, HYMatcher matcher, TrackRecord& snapshot)
{
    const YInt32 latest = snapshot.entryCount - 1;
    YsedMatch* matches = entryBestMatches(snapshot, latest);
    YInt32 count = 0;
    if (WatchListIdentify(stage.watchList, matcher, snapshot.entries[latest].faceTemplate, snapshot.bestMatchCapacity,
                          matches, &count) < 0)
        count = 0;
    snapshot.latestBestMatchCount = count;
    if (count > 0)
        mergeBestMatch(snapshot.trackBestMatches, snapshot.trackBestMatchCount, snapshot.bestMatchCapacity, matches[0]);
}

} // namespace

YResult IdentificationStageBuild(IdentificationStage* stage, YInt32 threadCount)
{
    Y_CHECK_NOT_NULL(stage);
    stage->threadCount = threadCount;
    return buildStageThreads(&stage->queue, stage->pool, stage->matchers, threadCount, YMatcherCreate,
                             identificationWorker, stage);
}

YResult IdentificationStageStart(IdentificationStage* stage)
{
    Y_CHECK_NOT_NULL(stage);
    if (stage->running) return y::raise(Y_ERROR_INVALID_OPERATION);
    for (HYMatcher matcher : stage->matchers) {
        Y_RETURN_IF_FAILED(YObjectSetParameterWithPartW(
            matcher, 0, Y_PARAMETER_ID(YM_PARAMETER_MATCHING_THRESHOLD, 0, 0), &stage->matchingThreshold));
    }
    return startStageThreads(stage->running, &stage->queue, stage->pool);
}

void IdentificationStageStop(IdentificationStage* stage)
{
    if (stage != nullptr) stopStageThreads(stage->running, &stage->queue, stage->pool);
}

void IdentificationStageFree(IdentificationStage* stage)
{
    if (stage == nullptr) return;
    ThreadPoolFree(&stage->pool);
    for (HYMatcher matcher : stage->matchers) YObjectFree(matcher);
    stage->matchers.clear();
    RingFree(&stage->queue, TrackSnapshotDiscardPlace);
}

void IdentificationStageIdentify(IdentificationStage* stage, HYMatcher matcher, TrackRecord* snapshot)
{
    identifyLatest(*stage, matcher, *snapshot);
    TrackRecord& track = *snapshot->parent;
    std::lock_guard guard(*track.lock);
    // An ended track has had its kind 5: a kind 4 now would be filed under whatever
    // subject takes its index next.
    if (track.ended) return;
    // Templates trimmed since the snapshot was taken read NULL.
    for (YInt32 index = 0; index < snapshot->entryCount; ++index)
        snapshot->entries[index].faceTemplate = track.entries[index].faceTemplate;
    raiseStageEvent(stage->events, ysekSubjectTracked, snapshot);
}
