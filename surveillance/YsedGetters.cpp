// The event details getters: what a callback reads of the frame or the track an event
// concerns.
#include "core/YCheck.h"
#include "surveillance/EventDetails.h"
#include "surveillance/FrameRecord.h"
#include "surveillance/TrackRecord.h"
#include "surveillance/YSurveillanceEventDetails.h"

#include <algorithm>
#include <atomic>

namespace {

constexpr const YWChar* kNoSuchField = L"Event does not contain such field.";

// The record behind a checked details handle: a frame, a track, or (never made by the
// dispatcher) neither.
struct EventRecord {
    const FrameRecord* frame = nullptr;
    const TrackRecord* track = nullptr;
};

EventRecord recordOf(HYSurveillanceEventDetails hDetails)
{
    const void* record = eventDetailsOf(hDetails)->record;
    const YInt32 tag = *static_cast<const YInt32*>(record);
    if (tag == kFrameRecordTag) return {static_cast<const FrameRecord*>(record), nullptr};
    if (tag == kTrackRecordTag) return {nullptr, static_cast<const TrackRecord*>(record)};
    return {};
}

// The checks every getter starts with: the error record cleared, the handle, then the
// output pointer (named pValue whatever the argument is called).
YResult openDetails(HYSurveillanceEventDetails hDetails, const void* pValue, EventRecord& record)
{
    YErrorClear();
    Y_CHECK_HANDLE(hDetails, YSurveillanceEventDetailsTypeDescriptor());
    if (pValue == nullptr) return y::raiseNull(L"pValue");
    record = recordOf(hDetails);
    return 0;
}

YResult noSuchField() { return y::raise(Y_ERROR_ARGUMENT, kNoSuchField); }

// The latest face of a track, for the getters that read it.
YResult latestEntryOf(const TrackRecord& track, const TrackEntry*& entry)
{
    if (track.entryCount < 1) return y::raise(Y_ERROR_ARGUMENT, L"Not enough data to perform this operation");
    entry = &track.entries[track.entryCount - 1];
    return 0;
}

// A field of the latest face of a track, or of the frame itself.
template <typename Value, typename FromFrame, typename FromEntry>
YResult getFrameOrLatest(HYSurveillanceEventDetails hDetails, Value* pValue, FromFrame fromFrame, FromEntry fromEntry)
{
    EventRecord record;
    Y_RETURN_IF_FAILED(openDetails(hDetails, pValue, record));
    if (record.frame != nullptr) {
        *pValue = fromFrame(*record.frame);
        return 0;
    }
    if (record.track == nullptr) return noSuchField();
    const TrackEntry* entry = nullptr;
    Y_RETURN_IF_FAILED(latestEntryOf(*record.track, entry));
    *pValue = fromEntry(*entry);
    return 0;
}

// A field of the latest face of a track; frame events do not have it.
template <typename Value, typename FromEntry>
YResult getLatest(HYSurveillanceEventDetails hDetails, Value* pValue, FromEntry fromEntry)
{
    EventRecord record;
    Y_RETURN_IF_FAILED(openDetails(hDetails, pValue, record));
    if (record.track == nullptr) return noSuchField();
    const TrackEntry* entry = nullptr;
    Y_RETURN_IF_FAILED(latestEntryOf(*record.track, entry));
    *pValue = fromEntry(*entry);
    return 0;
}

// The track behind a track event; frame events do not have its fields.
YResult openTrack(HYSurveillanceEventDetails hDetails, const void* pValue, const TrackRecord*& track)
{
    EventRecord record;
    Y_RETURN_IF_FAILED(openDetails(hDetails, pValue, record));
    if (record.track == nullptr) return noSuchField();
    track = record.track;
    return 0;
}

// An image of the frame, or of a track's latest face while the engine still holds that
// face's frame (a snapshot uses it): the details object owns the image only then.
template <typename Image>
YResult getImage(HYSurveillanceEventDetails hDetails, HYImage* pValue, Image image)
{
    EventRecord record;
    Y_RETURN_IF_FAILED(openDetails(hDetails, pValue, record));
    *pValue = nullptr;
    if (record.frame != nullptr) *pValue = image(*record.frame);
    if (record.track == nullptr || record.track->entryCount < 1) return 0;
    const TrackEntry& entry = record.track->entries[record.track->entryCount - 1];
    const YInt32 useCount = std::atomic_ref(const_cast<YInt32&>(entry.useCount)).load();
    if (useCount != 0 && entry.frame != nullptr) *pValue = image(entry);
    return 0;
}

YInt32 bestMatchCountOf(const TrackRecord& track)
{
    return std::clamp(track.trackBestMatchCount, 0, track.bestMatchCapacity);
}

} // namespace

extern "C" {

YResult YsedGetFrameIndex(HYSurveillanceEventDetails hDetails, YInt32* pValue)
{
    return getFrameOrLatest(
        hDetails, pValue, [](const FrameRecord& frame) { return frame.frameIndex; },
        [](const TrackEntry& entry) { return entry.frameIndex; });
}

YResult YsedGetTimeStamp(HYSurveillanceEventDetails hDetails, YDateTime* pValue)
{
    return getFrameOrLatest(
        hDetails, pValue, [](const FrameRecord& frame) { return frame.timeStamp; },
        [](const TrackEntry& entry) { return entry.timeStamp; });
}

YResult YsedGetImage(HYSurveillanceEventDetails hDetails, HYImage* pValue)
{
    return getImage(hDetails, pValue, [](const auto& holder) { return holder.image; });
}

YResult YsedGetGrayscaleImage(HYSurveillanceEventDetails hDetails, HYImage* pValue)
{
    return getImage(hDetails, pValue, [](const auto& holder) { return holder.grayscaleImage; });
}

YResult YsedGetFaces(HYSurveillanceEventDetails hDetails, YDetectedFace* arFaces)
{
    YErrorClear();
    Y_CHECK_HANDLE(hDetails, YSurveillanceEventDetailsTypeDescriptor());
    const EventRecord record = recordOf(hDetails);
    if (record.frame == nullptr) return noSuchField();
    const YInt32 count = std::max(record.frame->faceCount, 0);
    if (arFaces != nullptr) std::copy_n(record.frame->faces, count, arFaces);
    return count;
}

YResult YsedGetTrackIndex(HYSurveillanceEventDetails hDetails, YInt32* pValue)
{
    const TrackRecord* track = nullptr;
    Y_RETURN_IF_FAILED(openTrack(hDetails, pValue, track));
    *pValue = track->trackIndex;
    return 0;
}

YResult YsedGetDetectionDetails(HYSurveillanceEventDetails hDetails, YFaceDetectionDetails* pValue)
{
    return getLatest(hDetails, pValue, [](const TrackEntry& entry) { return entry.detectionDetails; });
}

YResult YsedGetExtractionStatus(HYSurveillanceEventDetails hDetails, YInt32* pValue)
{
    return getLatest(hDetails, pValue, [](const TrackEntry& entry) { return entry.extractionStatus; });
}

YResult YsedGetTemplate(HYSurveillanceEventDetails hDetails, HYFaceTemplate* pValue)
{
    return getLatest(hDetails, pValue, [](const TrackEntry& entry) { return entry.faceTemplate; });
}

YResult YsedGetBestMatchCount(HYSurveillanceEventDetails hDetails, YInt32* pValue)
{
    const TrackRecord* track = nullptr;
    Y_RETURN_IF_FAILED(openTrack(hDetails, pValue, track));
    *pValue = bestMatchCountOf(*track);
    return 0;
}

YResult YsedGetBestMatch(HYSurveillanceEventDetails hDetails, YInt32 index, YsedMatch* pValue)
{
    const TrackRecord* track = nullptr;
    Y_RETURN_IF_FAILED(openTrack(hDetails, pValue, track));
    if (index < 0 || index >= bestMatchCountOf(*track))
        return y::raise(Y_ERROR_ARGUMENT, L"Best match index is out of range.");
    *pValue = track->trackBestMatches[index];
    return 0;
}

YResult YsedGetBestMatches(HYSurveillanceEventDetails hDetails, YsedMatch* arMatches)
{
    const TrackRecord* track = nullptr;
    Y_RETURN_IF_FAILED(openTrack(hDetails, arMatches, track));
    std::copy_n(track->trackBestMatches, bestMatchCountOf(*track), arMatches);
    return 0;
}

} // extern "C"
