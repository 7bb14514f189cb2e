/*
 * Keeps the engine's callbacks and calls them, on the raising thread, when a stage reports an
 * event or the running state changes. Event callbacks sit in a fixed table with one row of slots
 * per kind, where a null callback marks a free slot; running-state callbacks sit in a growing
 * list. EventDispatcherInit must come first, as it empties both and stores the engine handle
 * passed to callbacks. One lock guards both and stays held while callbacks run, so other threads
 * wait for them.
 */
#include "surveillance/EventDispatcher.h"

#include "core/YCheck.h"
#include "core/YObject.h"
#include "surveillance/EventDetails.h"

#include <algorithm>
#include <iterator>

namespace {

using Row = EventCallbackSlot[kEventSlotsPerKind];

// The rows a registration or removal for kind concerns: one row, or all of them for
// kind 0 and below.
struct RowRange {
    YInt32 first;
    YInt32 last;
};

// Kind 0 or below covers the whole table, row 0 included, though EventDispatcherRaise reads from
// row 1 on; a positive kind must already be checked against ysekMaxKind.
RowRange rowsFor(YInt32 kind)
{
    if (kind <= 0) return {0, kEventKindCount - 1};
    return {kind, kind};
}

// The lowest free slot is reused, so calls follow slot order, not registration order: with A and B
// in slots 0 and 1, removing A and adding C puts C in slot 0, ahead of B.
EventCallbackSlot* firstFreeSlot(Row& row)
{
    auto* slot = std::find_if(std::begin(row), std::end(row),
                              [](const EventCallbackSlot& s) { return s.callback == nullptr; });
    return slot == std::end(row) ? nullptr : slot;
}

IsRunningCallbackEntry* runningEntries(EventDispatcher& dispatcher)
{
    return Y_LIST_ITEMS(dispatcher.IsRunningEvents, IsRunningCallbackEntry);
}

// A callback's exception must not unwind through the stage thread that raised the
// event: it ends that callback only.
template <typename Call>
void callGuarded(Call&& call) noexcept
{
    try {
        call();
    } catch (...) {
    }
}

} // namespace

YResult EventDispatcherInit(EventDispatcher* dispatcher, HYSurveillance engine, const YInt32* enrollmentTemplateSize,
                            const YInt32* identificationTemplateSize)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(dispatcher);
    Y_CHECK_NOT_NULL(engine);
    Y_CHECK_NOT_NULL(enrollmentTemplateSize);
    Y_CHECK_NOT_NULL(identificationTemplateSize);
    std::lock_guard guard(dispatcher->lock);
    for (Row& row : dispatcher->eventCallbacks) std::fill(std::begin(row), std::end(row), EventCallbackSlot{});
    YListFree(&dispatcher->IsRunningEvents);
    Y_RETURN_IF_FAILED(Y_LIST_INIT(dispatcher->IsRunningEvents, IsRunningCallbackEntry, 16));
    dispatcher->engine = engine;
    // Only the pointers are kept, so both sizes must outlive the dispatcher's use of them.
    dispatcher->enrollmentTemplateSize = enrollmentTemplateSize;
    dispatcher->identificationTemplateSize = identificationTemplateSize;
    return 0;
}

void EventDispatcherFree(EventDispatcher* dispatcher)
{
    if (dispatcher == nullptr) return;
    std::lock_guard guard(dispatcher->lock);
    YListFree(&dispatcher->IsRunningEvents);
    dispatcher->IsRunningEvents = YList{};
    for (Row& row : dispatcher->eventCallbacks) std::fill(std::begin(row), std::end(row), EventCallbackSlot{});
}

YResult EventDispatcherAddEventCallback(EventDispatcher* dispatcher, YSurveillanceEventCallback callback, YInt32 kind,
                                        void* userData)
{
    Y_CHECK_NOT_NULL(dispatcher);
    Y_CHECK_NOT_NULL(callback);
    if (kind > ysekMaxKind) return y::raiseOutOfRange(L"kind");
    const RowRange rows = rowsFor(kind);
    std::lock_guard guard(dispatcher->lock);
    // Every row concerned must have room before any row is written: a caller told that
    // the registration failed may free its user data at once.
    for (YInt32 row = rows.first; row <= rows.last; ++row)
        if (firstFreeSlot(dispatcher->eventCallbacks[row]) == nullptr)
            return y::raise(Y_ERROR_NOT_SUPPORTED, L"Cannot set one more callback");
    for (YInt32 row = rows.first; row <= rows.last; ++row)
        *firstFreeSlot(dispatcher->eventCallbacks[row]) = EventCallbackSlot{callback, userData};
    return 0;
}

YResult EventDispatcherRemoveEventCallback(EventDispatcher* dispatcher, YSurveillanceEventCallback callback,
                                           YInt32 kind, void* userData)
{
    Y_CHECK_NOT_NULL(dispatcher);
    if (kind > ysekMaxKind) return 0; // nothing can be registered there
    const RowRange rows = rowsFor(kind);
    std::lock_guard guard(dispatcher->lock);
    // Clears each matching slot, so a pair registered twice for a kind goes with one removal;
    // finding none still returns 0.
    for (YInt32 row = rows.first; row <= rows.last; ++row)
        for (EventCallbackSlot& slot : dispatcher->eventCallbacks[row])
            if (slot.callback == callback && slot.userData == userData) slot = EventCallbackSlot{};
    return 0;
}

YResult EventDispatcherAddIsRunningCallback(EventDispatcher* dispatcher, YSurveillanceIsRunningCallback callback,
                                            void* userData)
{
    EventDispatcher* pEvents = dispatcher; // names the list in its growth messages
    Y_CHECK_NOT_NULL(dispatcher);
    Y_CHECK_NOT_NULL(callback);
    const IsRunningCallbackEntry entry{callback, userData};
    std::lock_guard guard(pEvents->lock);
    // There is no duplicate check: a pair added twice is called twice per notification and needs
    // two removals.
    return Y_LIST_ADD(pEvents->IsRunningEvents, IsRunningCallbackEntry, &entry);
}

YResult EventDispatcherRemoveIsRunningCallback(EventDispatcher* dispatcher, YSurveillanceIsRunningCallback callback,
                                               void* userData)
{
    Y_CHECK_NOT_NULL(dispatcher);
    std::lock_guard guard(dispatcher->lock);
    const IsRunningCallbackEntry* entries = runningEntries(*dispatcher);
    for (YInt32 index = 0; index < dispatcher->IsRunningEvents.Count; ++index) {
        // Only the first match goes, and the return ends the loop before the changed list is read
        // again; with no match the call fails, unlike removing an event callback.
        if (entries[index].callback == callback && entries[index].userData == userData)
            return Y_LIST_REMOVE_AT(dispatcher->IsRunningEvents, IsRunningCallbackEntry, index);
    }
    return y::raise(Y_ERROR_INVALID_OPERATION);
}

YResult EventDispatcherRaise(EventDispatcher* dispatcher, YInt32 kind, void* record)
{
    Y_CHECK_NOT_NULL(dispatcher);
    if (kind < 1 || kind > ysekMaxKind) return y::raiseOutOfRange(L"kind");
    std::lock_guard guard(dispatcher->lock);
    HYSurveillanceEventDetails details = nullptr;
    // By index, re-reading each slot: a callback may add or remove callbacks of this row.
    for (YInt32 index = 0; index < kEventSlotsPerKind; ++index) {
        // The copy keeps callback and user data together even if the callback clears or refills
        // its own slot while it runs.
        const EventCallbackSlot slot = dispatcher->eventCallbacks[kind][index];
        if (slot.callback == nullptr) continue;
        // Created for the first callback found and shared by the later ones, so an event nobody
        // listens to makes no details object, and a failure here returns before any callback has
        // run.
        if (details == nullptr) {
            const YResult result = EventDetailsCreate(dispatcher, record, &details);
            if (result < 0) return result;
        }
        callGuarded([&] { slot.callback(dispatcher->engine, kind, details, slot.userData); });
    }
    if (details != nullptr && details->owner == dispatcher->engine) {
        // The engine owns the details object, and YObjectFree does nothing on an owned object, so
        // the owner is cleared first.
        details->owner = nullptr;
        YObjectFree(details);
    }
    return 0;
}

void EventDispatcherNotifyRunningState(EventDispatcher* dispatcher)
{
    if (dispatcher == nullptr) return;
    std::lock_guard guard(dispatcher->lock);
    // By index against the current count: a callback may change the list.
    for (YInt32 index = 0; index < dispatcher->IsRunningEvents.Count; ++index) {
        // The entry is copied, and the items fetched anew on each pass, because a callback that
        // adds an entry can make the list grow and move its storage.
        const IsRunningCallbackEntry entry = runningEntries(*dispatcher)[index];
        callGuarded([&] { entry.callback(dispatcher->engine, entry.userData); });
    }
}
