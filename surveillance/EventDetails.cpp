#include "surveillance/EventDetails.h"

#include "core/YCheck.h"
#include "core/YObjectInternal.h"
#include "surveillance/EventDispatcher.h"
#include "surveillance/FrameRecord.h"
#include "surveillance/TrackRecord.h"

#include <atomic>

namespace {

HYObject* ownedObjectsOf(SurveillanceEventDetails& details)
{
    return Y_LIST_ITEMS(details.ownedObjects, HYObject);
}

// Gives back everything the details object still owns, without freeing it: the objects
// belong to the record, which the engine frees.
void releaseOwnedObjects(HYSurveillanceEventDetails hDetails)
{
    SurveillanceEventDetails& details = *eventDetailsOf(hDetails);
    for (YInt32 index = 0; index < details.ownedObjects.Count; ++index) {
        HYObject object = ownedObjectsOf(details)[index];
        if (object->owner == hDetails) object->owner = nullptr;
    }
    YListFree(&details.ownedObjects);
}

void freeEventDetails(HYObject hDetails)
{
    releaseOwnedObjects(hDetails);
    YObjectFreeInstance(hDetails);
}

// Takes ownership of object (none: nothing to do) and remembers it. An object this
// details object already owns is skipped: two entries of one track may hold the same
// frame, and so the same images.
YResult own(HYSurveillanceEventDetails hDetails, HYObject object)
{
    if (object == nullptr || object->owner == hDetails) return 0;
    SurveillanceEventDetails& details = *eventDetailsOf(hDetails);
    // Room first, so that an object is never owned without being remembered.
    Y_RETURN_IF_FAILED(Y_LIST_ENSURE_CAPACITY(details.ownedObjects, HYObject, details.ownedObjects.Count + 1));
    Y_RETURN_IF_FAILED(y::takeOwnership(hDetails, object));
    return Y_LIST_ADD(details.ownedObjects, HYObject, &object);
}

YResult ownFrameObjects(HYSurveillanceEventDetails hDetails, const FrameRecord& frame)
{
    Y_RETURN_IF_FAILED(own(hDetails, frame.image));
    return own(hDetails, frame.grayscaleImage);
}

// An entry's images only while a snapshot still uses the entry and its frame is held:
// otherwise the track may drop the frame at any time. Its template always.
YResult ownTrackObjects(HYSurveillanceEventDetails hDetails, const TrackRecord& track)
{
    for (YInt32 index = 0; index < track.entryCount; ++index) {
        const TrackEntry& entry = track.entries[index];
        const YInt32 useCount = std::atomic_ref(const_cast<YInt32&>(entry.useCount)).load();
        if (useCount != 0 && entry.frame != nullptr) {
            Y_RETURN_IF_FAILED(own(hDetails, entry.image));
            Y_RETURN_IF_FAILED(own(hDetails, entry.grayscaleImage));
        }
        Y_RETURN_IF_FAILED(own(hDetails, entry.faceTemplate));
    }
    return 0;
}

YResult ownRecordObjects(HYSurveillanceEventDetails hDetails, const void* record)
{
    const YInt32 tag = *static_cast<const YInt32*>(record);
    if (tag == kFrameRecordTag) return ownFrameObjects(hDetails, *static_cast<const FrameRecord*>(record));
    if (tag == kTrackRecordTag) return ownTrackObjects(hDetails, *static_cast<const TrackRecord*>(record));
    return y::raise(Y_ERROR_NOT_IMPLEMENTED);
}

} // namespace

Y_DEFINE_TYPE(YSurveillanceEventDetails, YObjectTypeDescriptor, Y_FALSE, SurveillanceEventDetails, freeEventDetails, 0,
              nullptr, nullptr)

extern "C" HYType YSurveillanceEventDetailsGetType(void) { return YSurveillanceEventDetailsTypeDescriptor(); }

YResult EventDetailsCreate(const EventDispatcher* dispatcher, void* record, HYSurveillanceEventDetails* pHDetails)
{
    Y_CHECK_NOT_NULL(dispatcher);
    Y_CHECK_NOT_NULL(record);
    Y_CHECK_NOT_NULL(pHDetails);
    *pHDetails = nullptr;
    HYObject hDetails = nullptr;
    Y_RETURN_IF_FAILED(YObjectCreateInstance(YSurveillanceEventDetailsTypeDescriptor(), &hDetails));
    SurveillanceEventDetails& details = *eventDetailsOf(hDetails);
    details.record = record;
    details.dispatcher = dispatcher;
    YResult result = Y_LIST_INIT(details.ownedObjects, HYObject, 16);
    if (result >= 0) result = ownRecordObjects(hDetails, record);
    if (result >= 0) result = y::takeOwnership(dispatcher->engine, hDetails);
    if (result < 0) {
        freeEventDetails(hDetails);
        return result;
    }
    *pHDetails = hDetails;
    return 0;
}
