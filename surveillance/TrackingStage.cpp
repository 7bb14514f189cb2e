#include "surveillance/TrackingStage.h"

#include "biometrics/templates/YFaceRecord.h"
#include "biometrics/templates/YFaceTemplate.h"
#include "core/YCheck.h"
#include "core/YObject.h"
#include "core/YParameters.h"
#include "surveillance/BestMatchMerge.h"
#include "surveillance/StageThreads.h"
#include "surveillance/TrackLife.h"

#include <algorithm>
#include <cfloat>
#include <new>

namespace {

constexpr YUInt32 kResultPollTimeoutMs = 30000;

// ---- Slots ----

YResult configureExtractor(HYFaceExtractor extractor, const SlotExtractorSettings& settings)
{
    const YBool useRadialSymmetry = Y_FALSE;
    Y_RETURN_IF_FAILED(YObjectSetParameterW(extractor, Y_PARAMETER_ID(YFEX_PARAMETER_FACE_QUALITY_THRESHOLD, 0, 0),
                                            &settings.faceQualityThreshold));
    Y_RETURN_IF_FAILED(YObjectSetParameterW(extractor, Y_PARAMETER_ID(YFEX_PARAMETER_MAX_RECORDS_PER_TEMPLATE, 0, 0),
                                            &settings.maxRecordsPerTemplate));
    Y_RETURN_IF_FAILED(
        YObjectSetParameterW(extractor, Y_PARAMETER_ID(YFEX_PARAMETER_USE_RADIAL_SYMMETRY, 0, 0), &useRadialSymmetry));
    return YObjectSetParameterW(extractor, Y_PARAMETER_ID(YFEX_PARAMETER_TEMPLATE_SIZE, 0, 0),
                                &settings.enrollmentTemplateSize);
}

void freeSlot(TrackSlot* slot)
{
    if (slot == nullptr) return;
    YObjectFree(slot->extractor);
    delete slot;
}

YResult makeSlot(YInt32 index, TrackSlot** ppSlot)
{
    auto* slot = new (std::nothrow) TrackSlot;
    if (slot == nullptr) return y::raise(Y_ERROR_OUT_OF_MEMORY);
    slot->slotIndex = index;
    const YResult result = YFaceExtractorCreate(&slot->extractor);
    if (result < 0) {
        freeSlot(slot);
        return result;
    }
    *ppSlot = slot;
    return 0;
}

// Doubles the slot table; the caller holds the tracking lock. The existing slots stay
// where they are, and only the new slots' extractors are configured: an existing one
// may be generalising a subject template in a callback at this moment.
YResult growSlotTable(TrackingStage& stage)
{
    const YUInt32 count = std::max<YUInt32>(stage.slotCount, 1) * 2;
    TrackSlot** table = new (std::nothrow) TrackSlot*[count]();
    if (table == nullptr) return y::raise(Y_ERROR_OUT_OF_MEMORY);
    std::copy_n(stage.slots, stage.slotCount, table);
    YResult result = 0;
    for (YUInt32 index = stage.slotCount; index < count && result >= 0; ++index) {
        result = makeSlot(static_cast<YInt32>(index), &table[index]);
        if (result >= 0) result = configureExtractor(table[index]->extractor, stage.slotSettings);
    }
    if (result < 0) {
        for (YUInt32 index = stage.slotCount; index < count; ++index) freeSlot(table[index]);
        delete[] table;
        return result;
    }
    delete[] stage.slots;
    stage.slots = table;
    stage.slotCount = count;
    return 0;
}

// Ends the slot's track; the caller holds the tracking lock and the slot's lock.
void endSlotTrack(TrackingStage& stage, TrackSlot& slot)
{
    TrackEnd(slot.track, slot.extractor, stage.events);
    slot.track = nullptr;
}

// ---- Association ----

// Whether a face at rectangle b continues the track last seen at a: their centres are
// at most 1/1.5 of the diagonal of the larger width and larger height apart. Gives the
// squared centre distance in *pDistance.
bool isNear(const YFaceRectangle& a, const YFaceRectangle& b, double* pDistance)
{
    const double dx = (a.X + a.Width / 2.0) - (b.X + b.Width / 2.0);
    const double dy = (a.Y + a.Height / 2.0) - (b.Y + b.Height / 2.0);
    const double distance = dx * dx + dy * dy;
    const double width = std::max(a.Width, b.Width);
    const double height = std::max(a.Height, b.Height);
    *pDistance = distance;
    return width * width + height * height >= 2.25 * distance;
}

// The slot of the nearest live track to face, its lock held, or NULL. Ties go to the
// lower slot.
TrackSlot* findNearest(TrackingStage& stage, const YFaceRectangle& face)
{
    std::lock_guard tracking(stage.trackingLock);
    // Every slot stays locked for the whole scan, so no track moves under it.
    for (YUInt32 index = 0; index < stage.slotCount; ++index) stage.slots[index]->lock.lock();
    TrackSlot* best = nullptr;
    double bestDistance = DBL_MAX;
    for (YUInt32 index = 0; index < stage.slotCount; ++index) {
        TrackSlot* slot = stage.slots[index];
        double distance = 0;
        if (slot->track != nullptr && isNear(slot->face.Rectangle, face, &distance) && distance < bestDistance) {
            best = slot;
            bestDistance = distance;
        }
    }
    for (YUInt32 index = 0; index < stage.slotCount; ++index) {
        if (stage.slots[index] != best) stage.slots[index]->lock.unlock();
    }
    return best;
}

// The first free slot, locked; the table doubles when every slot is taken. NULL when it
// cannot grow. The caller holds the tracking lock.
TrackSlot* takeFreeSlot(TrackingStage& stage)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (YUInt32 index = 0; index < stage.slotCount; ++index) {
            TrackSlot* slot = stage.slots[index];
            slot->lock.lock();
            if (slot->track == nullptr) return slot;
            slot->lock.unlock();
        }
        if (attempt == 0 && growSlotTable(stage) < 0) return nullptr;
    }
    return nullptr;
}

const YFaceRectangle& faceOf(const TrackRecord& item) { return item.entries[0].detectionDetails.Face.Rectangle; }

// A face that no live track claims starts a track in a free slot (kind 3).
void startTrack(TrackingStage& stage, TrackRecord* item, TrackRecord** ppSnapshot)
{
    TrackSlot* slot = nullptr;
    {
        std::lock_guard tracking(stage.trackingLock);
        slot = takeFreeSlot(stage);
        if (slot == nullptr || TrackBegin(item, slot->slotIndex) < 0) {
            if (slot != nullptr) slot->lock.unlock();
            TrackRecordFree(item);
            return;
        }
        slot->track = item;
    }
    std::lock_guard slotGuard(slot->lock, std::adopt_lock);
    slot->face = item->entries[0].detectionDetails.Face;
    slot->life = stage.trackLife;
    slot->bornAt = stage.now();
    std::lock_guard trackGuard(*item->lock);
    TrackRecord* snapshot = nullptr;
    YResult result = TrackSnapshotTake(item, slot->extractor, &snapshot);
    if (result >= 0) result = raiseStageEvent(stage.events, ysekSubjectAppeared, snapshot);
    // The track ends at the next ageing pass.
    if (result < 0) item->errorCode = result;
    *ppSnapshot = snapshot;
}

// Moves the work item's face to the end of the slot's track; the caller holds the slot's
// lock, and releases it.
void joinTrack(TrackingStage& stage, TrackSlot& slot, TrackRecord* item, TrackRecord** ppSnapshot)
{
    std::lock_guard slotGuard(slot.lock, std::adopt_lock);
    TrackRecord* track = slot.track;
    // A closed track takes no more faces; its life is not renewed either.
    if (track->closed) {
        TrackRecordFree(item);
        return;
    }
    slot.life = stage.trackLife;
    std::lock_guard trackGuard(*track->lock);
    if (TrackRecordGrow(track) < 0) {
        TrackRecordFree(item);
        return;
    }
    slot.face = item->entries[0].detectionDetails.Face;
    TrackEntry& entry = track->entries[track->entryCount];
    entry = item->entries[0];
    entry.useCount = 0;
    ++track->entryCount;
    // The new latest entry has not been identified yet.
    track->latestBestMatchCount = 0;
    TrackRecordFreeShell(item);
    const YResult result = TrackSnapshotTake(track, slot.extractor, ppSnapshot);
    if (result < 0) track->errorCode = result;
}

// Queues a snapshot for identification, ageing the tracks between tries of a full queue.
void queueSnapshot(TrackingStage& stage, TrackRecord* snapshot)
{
    for (;;) {
        void* evicted = nullptr;
        const YResult result = RingPush(&stage.queue, snapshot, &evicted, static_cast<YUInt32>(stage.pollTimeoutMs));
        TrackSnapshotDiscard(static_cast<TrackRecord*>(evicted));
        if (result >= 0) return;
        if (result != Y_ERROR_OVERFLOW || !stage.associationRunning) break;
        TrackingStageAgeTracks(&stage);
    }
    TrackSnapshotDiscard(snapshot);
}

void associationWorker(void* data, void*)
{
    TrackingStage& stage = *static_cast<TrackingStage*>(data);
    while (stage.associationRunning && stage.previous.isRunning()) {
        void* item = nullptr;
        if (RingPop(stage.previous.queue, &item, static_cast<YUInt32>(stage.pollTimeoutMs)) == Y_ERROR_FAILED) break;
        TrackingStageAgeTracks(&stage);
        if (item == nullptr) continue;
        TrackRecord* snapshot = nullptr;
        TrackingStageAssociate(&stage, static_cast<TrackRecord*>(item), &snapshot);
        if (snapshot != nullptr) queueSnapshot(stage, snapshot);
    }
}

// ---- Ageing ----

YResult qualityOf(HYFaceTemplate faceTemplate, YByte* pQuality)
{
    HYFaceRecord record = nullptr;
    Y_RETURN_IF_FAILED(YFaceTemplateGetRecord(faceTemplate, 0, &record));
    return YFaceRecordGetQuality(record, pQuality);
}

YInt32 usesOf(TrackEntry& entry) { return std::atomic_ref(entry.useCount).load(); }

// Releases the frames no snapshot needs, and the lowest-quality template of all but the
// latest while the track holds maxTemplateCount or more of them.
void trimTrack(const TrackingStage& stage, TrackRecord& track)
{
    std::lock_guard guard(*track.lock);
    for (YInt32 index = 0; index < track.entryCount; ++index) {
        TrackEntry& entry = track.entries[index];
        if (entry.frame == nullptr || usesOf(entry) != 0) continue;
        FrameRecordRelease(&entry.frame);
        entry.image = nullptr;
        entry.grayscaleImage = nullptr;
    }
    YUInt32 templateCount = 0;
    TrackEntry* lowest = nullptr;
    YByte lowestQuality = 0;
    for (YInt32 index = 0; index + 1 < track.entryCount; ++index) {
        TrackEntry& entry = track.entries[index];
        YByte quality = 0;
        if (entry.faceTemplate == nullptr || qualityOf(entry.faceTemplate, &quality) < 0) continue;
        ++templateCount;
        if (lowest == nullptr || quality < lowestQuality) {
            lowest = &entry;
            lowestQuality = quality;
        }
    }
    // When the lowest is in use, none is released in this pass.
    if (lowest == nullptr || templateCount < stage.maxTemplateCount || usesOf(*lowest) != 0) return;
    YObjectFree(lowest->faceTemplate);
    lowest->faceTemplate = nullptr;
}

// ---- Results ----

void resultWorker(void* data, void*)
{
    TrackingStage& stage = *static_cast<TrackingStage*>(data);
    while (stage.resultRunning && stage.identified.isRunning()) {
        void* snapshot = nullptr;
        if (RingPop(stage.identified.queue, &snapshot, kResultPollTimeoutMs) == Y_ERROR_FAILED) break;
        if (snapshot != nullptr) TrackingStageWriteBack(static_cast<TrackRecord*>(snapshot));
    }
}

} // namespace

YResult TrackingStageBuild(TrackingStage* stage, YInt32 threadCount)
{
    Y_CHECK_NOT_NULL(stage);
    if (threadCount != 1) return y::raise(Y_ERROR_NOT_IMPLEMENTED, L"Tracking with more than one thread is not implemented");
    stage->threadCount = threadCount;
    stage->slots = new (std::nothrow) TrackSlot*[1]();
    if (stage->slots == nullptr) return y::raise(Y_ERROR_OUT_OF_MEMORY);
    Y_RETURN_IF_FAILED(makeSlot(0, &stage->slots[0]));
    stage->slotCount = 1;
    Y_RETURN_IF_FAILED(RingInit(&stage->queue, threadCount));
    Y_RETURN_IF_FAILED(ThreadPoolInit(&stage->associationPool, 1));
    Y_RETURN_IF_FAILED(ThreadPoolSetMain(&stage->associationPool, 0, associationWorker, stage, nullptr));
    Y_RETURN_IF_FAILED(ThreadPoolInit(&stage->resultPool, 1));
    return ThreadPoolSetMain(&stage->resultPool, 0, resultWorker, stage, nullptr);
}

YResult TrackingStageStartAssociation(TrackingStage* stage, const SlotExtractorSettings& settings)
{
    Y_CHECK_NOT_NULL(stage);
    if (stage->associationRunning) return y::raise(Y_ERROR_INVALID_OPERATION);
    {
        std::lock_guard tracking(stage->trackingLock);
        stage->slotSettings = settings;
        for (YUInt32 index = 0; index < stage->slotCount; ++index)
            Y_RETURN_IF_FAILED(configureExtractor(stage->slots[index]->extractor, settings));
    }
    return startStageThreads(stage->associationRunning, &stage->queue, stage->associationPool);
}

YResult TrackingStageStartResult(TrackingStage* stage)
{
    Y_CHECK_NOT_NULL(stage);
    return startStageThreads(stage->resultRunning, nullptr, stage->resultPool);
}

void TrackingStageStopAssociation(TrackingStage* stage)
{
    if (stage == nullptr || !stopStageThreads(stage->associationRunning, &stage->queue, stage->associationPool)) return;
    std::lock_guard tracking(stage->trackingLock);
    for (YUInt32 index = 0; index < stage->slotCount; ++index) {
        TrackSlot& slot = *stage->slots[index];
        std::lock_guard slotGuard(slot.lock);
        if (slot.track != nullptr) endSlotTrack(*stage, slot);
    }
}

void TrackingStageStopResult(TrackingStage* stage)
{
    if (stage != nullptr) stopStageThreads(stage->resultRunning, nullptr, stage->resultPool);
}

void TrackingStageFree(TrackingStage* stage)
{
    if (stage == nullptr) return;
    ThreadPoolFree(&stage->associationPool);
    ThreadPoolFree(&stage->resultPool);
    RingFree(&stage->queue, TrackSnapshotDiscardPlace);
    for (YUInt32 index = 0; index < stage->slotCount; ++index) {
        TrackSlot* slot = stage->slots[index];
        TrackRelease(slot->track);
        freeSlot(slot);
    }
    delete[] stage->slots;
    stage->slots = nullptr;
    stage->slotCount = 0;
}

void TrackingStageAssociate(TrackingStage* stage, TrackRecord* item, TrackRecord** ppSnapshot)
{
    *ppSnapshot = nullptr;
    TrackSlot* nearest = findNearest(*stage, faceOf(*item));
    if (nearest == nullptr)
        startTrack(*stage, item, ppSnapshot);
    else
        joinTrack(*stage, *nearest, item, ppSnapshot);
}

void TrackingStageAgeTracks(TrackingStage* stage)
{
    std::lock_guard tracking(stage->trackingLock);
    const auto now = stage->now();
    for (YUInt32 index = 0; index < stage->slotCount; ++index) {
        TrackSlot& slot = *stage->slots[index];
        std::lock_guard slotGuard(slot.lock);
        TrackRecord* track = slot.track;
        if (track == nullptr) continue;
        trimTrack(*stage, *track);
        slot.life -= stage->lifeDecrement;
        if (slot.life > 0 && track->errorCode == 0) {
            if (now - slot.bornAt > kTrackMaxAge) track->closed = Y_TRUE;
        } else {
            endSlotTrack(*stage, slot);
        }
    }
}

void TrackingStageWriteBack(TrackRecord* snapshot)
{
    TrackRecord* track = snapshot->parent;
    {
        std::lock_guard guard(*track->lock);
        // An ended track takes no more results, even at an address that a newer track reuses.
        if (!track->ended) {
            for (YInt32 index = 0; index < snapshot->entryCount; ++index)
                std::atomic_ref(track->entries[index].useCount).fetch_sub(1, std::memory_order_relaxed);
            const YInt32 latest = snapshot->entryCount - 1;
            std::copy_n(entryBestMatches(*snapshot, latest), snapshot->bestMatchCapacity,
                        entryBestMatches(*track, latest));
            if (latest == track->entryCount - 1) track->latestBestMatchCount = snapshot->latestBestMatchCount;
            // Snapshots identified side by side each bring their face's best match; merging
            // keeps them all, where copying the list over would keep the last one's only.
            if (snapshot->latestBestMatchCount > 0)
                mergeBestMatch(track->trackBestMatches, track->trackBestMatchCount, track->bestMatchCapacity,
                               entryBestMatches(*snapshot, latest)[0]);
        }
    }
    TrackRecordFreeShell(snapshot);
    TrackRelease(track);
}
