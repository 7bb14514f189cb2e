/*
 * Allocates, copies, grows and frees track records. A record is a zeroed block with three arrays:
 * its entries, the best matches of all entries in one flat array, and the best matches of the
 * track as a whole. A copy has arrays of its own but shares the templates, frames and lock of its
 * source, which is why there are two ways to free: the shell alone for a copy, and the shell with
 * its templates and frames for the track itself.
 */
#include "surveillance/TrackRecord.h"

#include "core/YCheck.h"
#include "core/YMemory.h"
#include "core/YObject.h"

#include <algorithm>
#include <atomic>
#include <climits>

namespace {

// The per-entry arrays of one capacity, allocated together so that a failure leaves
// nothing behind.
struct EntryArrays {
    TrackEntry* entries = nullptr;
    YsedMatch* bestMatches = nullptr;

    // Clearing the pointers matters because TrackRecordCreate calls this again after
    // allocateEntryArrays has already cleaned up its own failure.
    void free()
    {
        YMemFree(entries);
        YMemFree(bestMatches);
        entries = nullptr;
        bestMatches = nullptr;
    }
};

YResult allocateEntryArrays(YInt32 capacity, YInt32 bestMatchCapacity, EntryArrays& arrays)
{
    const YSizeType places = static_cast<YSizeType>(capacity);
    void* entries = nullptr;
    void* matches = nullptr;
    YResult result = YMemAllocZeroed(places * sizeof(TrackEntry), &entries);
    // Each entry has bestMatchCapacity places in a row: with capacity 4 and 3 matches each there
    // are 12, and entry 2 has places 6 to 8.
    if (result >= 0)
        result = YMemAllocZeroed(places * static_cast<YSizeType>(bestMatchCapacity) * sizeof(YsedMatch), &matches);
    arrays.entries = static_cast<TrackEntry*>(entries);
    arrays.bestMatches = static_cast<YsedMatch*>(matches);
    if (result < 0) arrays.free();
    return result;
}

// Copies the entries in use, and each one's best matches, into arrays of another capacity.
void copyEntries(const TrackRecord& from, const EntryArrays& to)
{
    const YSizeType inUse = static_cast<YSizeType>(from.entryCount);
    for (YSizeType index = 0; index < inUse; ++index) {
        // Copies the template pointer and frame as they are, taking no reference, so only one of
        // the two records may free them.
        to.entries[index] = from.entries[index];
        // The use counts change under other threads' atomic updates.
        to.entries[index].useCount = std::atomic_ref(from.entries[index].useCount).load();
    }
    // Unused match places are copied too. One block copy is enough because both arrays give an
    // entry the same number of places, whatever their capacities: 3 entries of 5 matches are the
    // first 15 places in both.
    const YSizeType matchCount = inUse * static_cast<YSizeType>(from.bestMatchCapacity);
    std::copy_n(from.entryBestMatches, matchCount, to.bestMatches);
}

} // namespace

YResult TrackRecordCreate(YInt32 capacity, YInt32 bestMatchCapacity, TrackRecord** ppRecord)
{
    Y_CHECK_NOT_NULL(ppRecord);
    *ppRecord = nullptr;
    // TrackRecordGrow doubles the capacity, so a record of 0 places could never grow.
    if (capacity < 1) return y::raiseOutOfRange(L"capacity");
    if (bestMatchCapacity < 0) return y::raiseLessThanZero(L"bestMatchCapacity");

    void* block = nullptr;
    Y_RETURN_IF_FAILED(YMemAllocZeroed(sizeof(TrackRecord), &block));
    TrackRecord* record = static_cast<TrackRecord*>(block);
    EntryArrays arrays;
    void* trackMatches = nullptr;
    YResult result = allocateEntryArrays(capacity, bestMatchCapacity, arrays);
    if (result >= 0)
        result = YMemAllocZeroed(static_cast<YSizeType>(bestMatchCapacity) * sizeof(YsedMatch), &trackMatches);
    if (result < 0) {
        arrays.free();
        YMemFree(record);
        return result;
    }
    record->tag = kTrackRecordTag;
    record->capacity = capacity;
    record->bestMatchCapacity = bestMatchCapacity;
    record->entries = arrays.entries;
    record->entryBestMatches = arrays.bestMatches;
    record->trackBestMatches = static_cast<YsedMatch*>(trackMatches);
    *ppRecord = record;
    return 0;
}

YResult TrackRecordCopy(const TrackRecord* record, YInt32 capacity, TrackRecord** ppCopy)
{
    Y_CHECK_NOT_NULL(record);
    Y_CHECK_NOT_NULL(ppCopy);
    *ppCopy = nullptr;
    // The copy must hold every entry in use.
    if (capacity < record->entryCount) return y::raiseOutOfRange(L"capacity");

    TrackRecord* copy = nullptr;
    Y_RETURN_IF_FAILED(TrackRecordCreate(capacity, record->bestMatchCapacity, &copy));
    // Only the pointer is shared; the copy never owns the lock. Fields not set here, such as
    // references and ended, stay zero from the allocation.
    copy->lock = record->lock;
    copy->faceIndex = record->faceIndex;
    copy->entryCount = record->entryCount;
    copy->trackIndex = record->trackIndex;
    copy->latestBestMatchCount = record->latestBestMatchCount;
    copy->trackBestMatchCount = record->trackBestMatchCount;
    copyEntries(*record, EntryArrays{copy->entries, copy->entryBestMatches});
    // The clamp keeps the copy inside both arrays: with room for 5 matches, a count of 7 copies 5
    // and a count of -1 copies none.
    std::copy_n(record->trackBestMatches, std::clamp(record->trackBestMatchCount, 0, record->bestMatchCapacity),
                copy->trackBestMatches);
    // TrackSnapshotDiscard locks, updates and releases the track through this pointer, hence the
    // cast from const.
    copy->parent = const_cast<TrackRecord*>(record);
    *ppCopy = copy;
    return 0;
}

// Replaces the entry arrays, so pointers into them do not survive a growth. TrackSnapshotDiscard
// changes use counts in these arrays under the track's lock, so a shared track must be grown under
// it too.
YResult TrackRecordGrow(TrackRecord* track)
{
    Y_CHECK_NOT_NULL(track);
    // Grows while one place is still free: with capacity 4, 2 entries leave it alone, and 3
    // entries double it to 8.
    if (track->entryCount + 1 < track->capacity) return 0;
    // The largest capacity that may double is 1073741823, giving 2147483646; one more would
    // overflow.
    if (track->capacity > INT_MAX / 2) return y::raise(Y_ERROR_OVERFLOW);
    const YInt32 capacity = track->capacity * 2;
    EntryArrays grown;
    // The old arrays are freed only after the new ones are filled, so a failure leaves the track
    // as it was.
    Y_RETURN_IF_FAILED(allocateEntryArrays(capacity, track->bestMatchCapacity, grown));
    copyEntries(*track, grown);
    EntryArrays{track->entries, track->entryBestMatches}.free();
    track->entries = grown.entries;
    track->entryBestMatches = grown.bestMatches;
    track->capacity = capacity;
    return 0;
}

// Leaves the lock, templates and frames alone, as a snapshot's still belong to its track.
void TrackRecordFreeShell(TrackRecord* record)
{
    if (record == nullptr) return;
    EntryArrays{record->entries, record->entryBestMatches}.free();
    YMemFree(record->trackBestMatches);
    YMemFree(record);
}

// For the track itself, once no snapshot refers to it; given a snapshot, it would free templates
// and frames the track still uses. The lock is left to TrackRelease.
void TrackRecordFree(TrackRecord* record)
{
    if (record == nullptr) return;
    for (YInt32 index = 0; index < record->entryCount; ++index) {
        TrackEntry& entry = record->entries[index];
        YObjectFree(entry.faceTemplate);
        entry.faceTemplate = nullptr;
        FrameRecordRelease(&entry.frame);
    }
    TrackRecordFreeShell(record);
}
