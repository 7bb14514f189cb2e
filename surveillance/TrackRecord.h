// The record of a track: one entry per face of the track. The same record serves as a
// one-face work item between detection and tracking, and as a snapshot of a track on its
// way through identification.
//
// Ownership: a track's (or a work item's) entries own their face templates and hold one
// reference of their frame records; the entries' images belong to those frames. A
// snapshot holds copies of its track's pointers and owns none of them: it is freed with
// TrackRecordFreeShell. An entry's use count tells the track how many snapshots in
// flight still refer to it.
#pragma once

#include "biometrics/extractors/face/YFaceDetection.h"
#include "biometrics/extractors/face/YFaceExtractor.h"
#include "biometrics/templates/YFaceTemplate.h"
#include "core/YDateTime.h"
#include "core/YErrors.h"
#include "images/YImage.h"
#include "surveillance/FrameRecord.h"
#include "surveillance/YSurveillanceEventDetails.h"

#include <mutex>

inline constexpr YInt32 kTrackRecordTag = 96;

// One face of a track.
struct TrackEntry {
    YInt32 frameIndex;
    YDateTime timeStamp;
    HYImage image;                  // the frame's; NULL once the frame is released
    HYImage grayscaleImage;         // the same
    HYFaceTemplate faceTemplate;    // owned by the track; NULL when none or trimmed
    YFaceDetectionDetails detectionDetails;
    YInt32 extractionStatus;        // a YExtractionStatus
    FrameRecord* frame;             // the frame whose reference the entry holds; NULL once released
    YInt32 useCount;                // snapshots in flight that contain the entry; changed atomically
};

// A plain, zero-filled allocation of the core's memory functions; the arrays hold
// capacity entries, of which the first entryCount are in use (the latest is the last).
struct TrackRecord {
    YInt32 tag;                     // kTrackRecordTag
    YInt32 entryCount;
    YResult errorCode;              // a failure recorded on the track; it ends the track
    YBool closed;                   // a closed track accepts no more faces
    YInt32 trackIndex;              // the slot that holds the track
    TrackEntry* entries;
    YInt32 bestMatchCapacity;       // M: matches per entry and for the track
    YInt32 latestBestMatchCount;    // valid matches of the latest entry
    YInt32 trackBestMatchCount;
    YsedMatch* entryBestMatches;    // capacity groups of M; see entryBestMatches()
    YsedMatch* trackBestMatches;    // M, highest score first
    YInt32 capacity;
    YInt32 faceIndex;               // in a work item: its face's place in the frame's faces
    std::recursive_mutex* lock;     // the track's lock, shared by its snapshots; not owned
    HYFaceExtractor faceExtractor;  // the track slot's extractor, set before a track event
    TrackRecord* parent;            // in a snapshot: the track it was copied from
    YInt32 references;              // in a track: its slot and every snapshot in flight hold one;
                                    // changed atomically, the last release frees the track
    YBool ended;                    // in a track: set under the track's lock when it ends
};

// The M best matches of entry index (places after the valid ones are zero).
inline YsedMatch* entryBestMatches(const TrackRecord& record, YInt32 index)
{
    return record.entryBestMatches + static_cast<YSizeType>(index) * static_cast<YSizeType>(record.bestMatchCapacity);
}

// A zero-filled record with room for capacity entries (at least 1) and
// bestMatchCapacity matches (at least 0) per entry and for the track.
YResult TrackRecordCreate(YInt32 capacity, YInt32 bestMatchCapacity, TrackRecord** ppRecord);

// A record of the given capacity (at least the record's entry count) with copies of the
// record's entries in use, its lock, face index, track index and best matches, and with
// the record as its parent. Error code, closed flag, face extractor, references and
// ended mark are not copied.
// A snapshot of a track is its copy at the track's own capacity.
YResult TrackRecordCopy(const TrackRecord* record, YInt32 capacity, TrackRecord** ppCopy);

// Makes room for one more entry: when entryCount + 1 has reached the capacity, the
// capacity doubles. Everything in the record stays.
YResult TrackRecordGrow(TrackRecord* track);

// Frees the arrays and the record only, nothing that the entries point to.
void TrackRecordFreeShell(TrackRecord* record);

// Frees every entry's face template, releases every entry's frame, then frees the shell.
// The lock stays: its owner deletes it.
void TrackRecordFree(TrackRecord* record);
