// How the tracking and identification stages report: every event leaves through one
// raise function, so that the stages do not depend on who receives it. The engine
// points it at its event dispatcher; tests may point it at a recorder.
#pragma once

#include "core/YErrors.h"
#include "core/YTypes.h"
#include "surveillance/EventDispatcher.h"

// Raises kind with record (a track record or a snapshot); the answer is the raise's
// result (a failure to build the event's details).
typedef YResult (*StageRaiseFunction)(void* context, YInt32 kind, void* record);

struct StageEvents {
    StageRaiseFunction raise = nullptr;
    void* context = nullptr;
};

// Raises through events; without a raise function nothing is reported and the result is 0.
inline YResult raiseStageEvent(const StageEvents& events, YInt32 kind, void* record)
{
    return events.raise != nullptr ? events.raise(events.context, kind, record) : 0;
}

// Events raised through dispatcher.
inline StageEvents dispatcherEvents(EventDispatcher* dispatcher)
{
    return StageEvents{[](void* context, YInt32 kind, void* record) {
                           return EventDispatcherRaise(static_cast<EventDispatcher*>(context), kind, record);
                       },
                       dispatcher};
}
