// The details object of one event: a library object that points to the frame or track
// record the event concerns. While it lives it owns the record's images and templates,
// so that a callback's YObjectFree on them does nothing; it never owns the record.
#pragma once

#include "core/YErrors.h"
#include "core/YList.h"
#include "core/YObject.h"
#include "surveillance/YSurveillanceEventDetails.h"

struct EventDispatcher;

struct SurveillanceEventDetails {
    YObject base;
    void* record;                        // a FrameRecord or a TrackRecord, the engine's
    const EventDispatcher* dispatcher;   // the dispatcher that raised the event
    YList ownedObjects;                  // HYObject: what this object took ownership of
};

extern "C" HYType YSurveillanceEventDetailsTypeDescriptor(void);

// A details object for record (a frame record or a track record), owning the images and
// templates the record makes reachable, and owned by the dispatcher's engine. A record
// with another tag -5; an image or template that already has another owner -10 "The
// specified other object already has an owner". On failure nothing is left owned.
YResult EventDetailsCreate(const EventDispatcher* dispatcher, void* record, HYSurveillanceEventDetails* pHDetails);

// The details object behind a handle.
inline SurveillanceEventDetails* eventDetailsOf(HYSurveillanceEventDetails hDetails)
{
    return reinterpret_cast<SurveillanceEventDetails*>(hDetails);
}
