// The life of a track shared by threads. The tracking stage's slot holds one reference
// on its track, and every snapshot in flight holds one more, so that an identification
// thread can still reach the track's lock, templates and record after the track ended;
// the last release frees the track and its lock.
//
// A track ends once: under its lock it is marked ended and kind 5 is raised, so a
// thread that takes the lock afterwards sees the mark and leaves the track alone (no
// kind 4 after kind 5, no results written into an ended track).
#pragma once

#include "biometrics/extractors/face/YFaceExtractor.h"
#include "surveillance/Ring.h"
#include "surveillance/StageEvents.h"
#include "surveillance/TrackRecord.h"

// Makes a work item a track: its own lock, one reference (the slot's), not ended.
// -4 when the lock cannot be made; the item is then unchanged.
YResult TrackBegin(TrackRecord* item, YInt32 trackIndex);

// A snapshot of track, holding one reference on it and one use of each of its entries,
// with extractor as its face extractor. The caller holds the track's lock.
YResult TrackSnapshotTake(TrackRecord* track, HYFaceExtractor extractor, TrackRecord** ppSnapshot);

// Ends a snapshot that is not written back: unless its track has ended, gives back the
// uses of its entries; frees its shell and releases its reference. NULL does nothing.
void TrackSnapshotDiscard(TrackRecord* snapshot);

// Ends track: marks it ended and raises kind 5 with it (the slot's extractor set on it
// first), under its lock; then gives back the slot's reference. The raise's result is
// not used.
void TrackEnd(TrackRecord* track, HYFaceExtractor extractor, const StageEvents& events);

// Gives back one reference; the last frees the track (templates, frames, record) and
// its lock.
void TrackRelease(TrackRecord* track);

// Discards every snapshot left in a stopped stage's queue.
void TrackSnapshotDrain(Ring* queue);

// A RingFree callback that discards the snapshot at place.
YInt32 TrackSnapshotDiscardPlace(YInt32 placeIndex, void** place);
