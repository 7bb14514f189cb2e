/*
 * Keeps a track alive while its slot or a snapshot refers to it, by an atomic reference count on
 * the track, and counts separately how many snapshots use each entry. A snapshot reaches its track
 * through parent and shares the track's lock. Discarding a snapshot and ending the track both take
 * that lock, so the ended mark decides whether entry uses are still given back. References are
 * released after unlocking, because the last one deletes the lock.
 */
#include "surveillance/TrackLife.h"

#include "core/YCheck.h"

#include <atomic>
#include <new>

namespace {

void addReference(TrackRecord& track) { std::atomic_ref(track.references).fetch_add(1, std::memory_order_relaxed); }

void changeUses(const TrackRecord& track, YInt32 entryCount, YInt32 change)
{
    for (YInt32 index = 0; index < entryCount; ++index)
        std::atomic_ref(track.entries[index].useCount).fetch_add(change, std::memory_order_relaxed);
}

} // namespace

YResult TrackBegin(TrackRecord* item, YInt32 trackIndex)
{
    Y_CHECK_NOT_NULL(item);
    auto* lock = new (std::nothrow) std::recursive_mutex;
    if (lock == nullptr) return y::raise(Y_ERROR_OUT_OF_MEMORY);
    item->lock = lock;
    item->trackIndex = trackIndex;
    item->references = 1;
    item->ended = Y_FALSE;
    item->parent = nullptr;
    return 0;
}

YResult TrackSnapshotTake(TrackRecord* track, HYFaceExtractor extractor, TrackRecord** ppSnapshot)
{
    Y_CHECK_NOT_NULL(track);
    TrackRecord* snapshot = nullptr;
    Y_RETURN_IF_FAILED(TrackRecordCopy(track, track->capacity, &snapshot));
    snapshot->faceExtractor = extractor;
    // Raised only once the copy has succeeded, so a failure leaves the track unchanged. The
    // discard lowers the same leading entries: if the track grows from 3 to 5 meanwhile, only the
    // first 3 are lowered, so entries must keep their places.
    changeUses(*track, snapshot->entryCount, 1);
    // The copy read the counts before they were raised; reading again includes this snapshot's own
    // use, 3 rather than 2.
    for (YInt32 index = 0; index < snapshot->entryCount; ++index)
        snapshot->entries[index].useCount = std::atomic_ref(track->entries[index].useCount).load();
    addReference(*track);
    *ppSnapshot = snapshot;
    return 0;
}

void TrackSnapshotDiscard(TrackRecord* snapshot)
{
    if (snapshot == nullptr) return;
    TrackRecord* track = snapshot->parent;
    {
        // The snapshot's reference, still held here, keeps the track and its lock alive.
        std::lock_guard guard(*track->lock);
        if (!track->ended) changeUses(*track, snapshot->entryCount, -1);
    }
    TrackRecordFreeShell(snapshot);
    TrackRelease(track);
}

void TrackEnd(TrackRecord* track, HYFaceExtractor extractor, const StageEvents& events)
{
    {
        std::lock_guard guard(*track->lock);
        track->ended = Y_TRUE;
        track->faceExtractor = extractor;
        raiseStageEvent(events, ysekSubjectDisappeared, track);
    }
    TrackRelease(track);
}

void TrackRelease(TrackRecord* track)
{
    if (track == nullptr) return;
    // fetch_sub returns the count before the change, so 1 means this was the last reference.
    if (std::atomic_ref(track->references).fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    // Kept aside because the record holding the pointer is freed first.
    std::recursive_mutex* lock = track->lock;
    TrackRecordFree(track);
    delete lock;
}

void TrackSnapshotDrain(Ring* queue)
{
    void* snapshot = nullptr;
    while (RingDrainPop(queue, &snapshot, 1) >= 0) TrackSnapshotDiscard(static_cast<TrackRecord*>(snapshot));
}

YInt32 TrackSnapshotDiscardPlace(YInt32, void** place)
{
    TrackSnapshotDiscard(static_cast<TrackRecord*>(*place));
    *place = nullptr;
    return 0;
}
