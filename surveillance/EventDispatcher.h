// The engine's only way of reporting: a table of event callbacks per kind, the raise
// that calls them with a details object, and the list of running-state callbacks.
//
// One recursive lock serialises every registration, raise and running-state call, so
// callbacks run one at a time, and a callback may itself add or remove callbacks (the
// raise walks its row by index and sees the change). Each callback call is wrapped in a
// catch-all: an exception ends that callback only.
#pragma once

#include "core/YErrors.h"
#include "core/YList.h"
#include "surveillance/YSurveillanceEventDetails.h"

#include <mutex>

inline constexpr YInt32 kEventKindCount = ysekMaxKind + 1; // rows: kinds 0 to 31
inline constexpr YInt32 kEventSlotsPerKind = 8;

struct EventCallbackSlot {
    YSurveillanceEventCallback callback; // NULL: the slot is free
    void* userData;
};

struct IsRunningCallbackEntry {
    YSurveillanceIsRunningCallback callback;
    void* userData;
};

struct EventDispatcher {
    std::recursive_mutex lock;
    EventCallbackSlot eventCallbacks[kEventKindCount][kEventSlotsPerKind] = {};
    YList IsRunningEvents = {}; // IsRunningCallbackEntry, in registration order
    HYSurveillance engine = nullptr; // passed to every callback; owns the details objects
    // Where the engine keeps its two template sizes; the subject template reads them when
    // it is asked for.
    const YInt32* enrollmentTemplateSize = nullptr;
    const YInt32* identificationTemplateSize = nullptr;
};

// Empties the tables and binds the dispatcher to its engine and the engine's template
// sizes. Clears the error record. NULL engine or size pointers -11.
YResult EventDispatcherInit(EventDispatcher* dispatcher, HYSurveillance engine, const YInt32* enrollmentTemplateSize,
                            const YInt32* identificationTemplateSize);

// Frees the running-state list; registrations are dropped.
void EventDispatcherFree(EventDispatcher* dispatcher);

// Registers callback for kind (1 to 31), or for every kind when kind is 0 or below: in
// the first free slot of each row concerned. A row without a free slot -6 "Cannot set
// one more callback", and then nothing is stored in any row. A kind above 31 -12 "kind
// is out of range"; NULL callback -11. The same pair registered twice takes two slots.
YResult EventDispatcherAddEventCallback(EventDispatcher* dispatcher, YSurveillanceEventCallback callback, YInt32 kind,
                                        void* userData);

// Frees every slot of row kind (every row when kind is 0 or below) that holds exactly
// this callback and user data. Finding nothing, or a kind above 31, is no error.
YResult EventDispatcherRemoveEventCallback(EventDispatcher* dispatcher, YSurveillanceEventCallback callback,
                                           YInt32 kind, void* userData);

// Appends the pair to the running-state list. NULL callback -11.
YResult EventDispatcherAddIsRunningCallback(EventDispatcher* dispatcher, YSurveillanceIsRunningCallback callback,
                                            void* userData);

// Removes the first entry equal to the pair, keeping the others' order; none -7.
YResult EventDispatcherRemoveIsRunningCallback(EventDispatcher* dispatcher, YSurveillanceIsRunningCallback callback,
                                               void* userData);

// Calls the callbacks of row kind (1 to 31) in slot order with a details object for
// record (a FrameRecord or a TrackRecord), made at the first callback found and freed
// after the last. 0, or the failure of making the details object, which ends the raise
// at once. No callback: no details object, and record is not looked at.
YResult EventDispatcherRaise(EventDispatcher* dispatcher, YInt32 kind, void* record);

// Calls every running-state callback in list order.
void EventDispatcherNotifyRunningState(EventDispatcher* dispatcher);
