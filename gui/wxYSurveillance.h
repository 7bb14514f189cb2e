// The wrapper of one surveillance engine: it creates and owns the engine, keeps the
// application's event handlers per kind and its running-state handlers, and installs one
// native callback of each sort that passes the engine's calls on to them. The engine's
// source cameras are a collection of the camera manager's wrappers.
//
// Handlers run on engine threads, event handlers one at a time under the engine's
// dispatcher lock. They may be added at any time, also while the engine raises events:
// an event is passed to the handlers registered when its dispatch began. A handler must
// not keep the event details, or anything reached through them, after it returns. An
// exception that a handler lets escape ends the handling of that event (or running-state
// change) only; it is reported on standard error and never reaches the engine.
#pragma once

#include "gui/wxCamera.h"
#include "gui/wxYSourceCollection.h"
#include "gui/wxYSurveillanceEventDetails.h"
#include "surveillance/YSurveillance.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Yarvelle::Surveillance {

class wxYSurveillance;

typedef void (*wxYSurveillanceEventHandler)(wxYSurveillance* sender, YInt32 kind,
                                           wxYSurveillanceEventDetails* details, void* userData);
typedef void (*wxYSurveillanceIsRunningHandler)(wxYSurveillance* sender, void* userData);

class wxYSurveillance : public wxYObject {
    wxDECLARE_ABSTRACT_CLASS(wxYSurveillance);

public:
    // The engine's sources; the elements are the camera manager's wrappers
    // (wxCameraMan::GetCameras), which must exist before a source is added.
    class SourceCollection : public Collections::wxYSourceCollection<DeviceManager::wxCamera> {
    public:
        explicit SourceCollection(wxYSurveillance* pOwner);
    };

    // Creates a stopped engine.
    wxYSurveillance();
    // Removes the native callbacks, then frees the engine (which stops it).
    ~wxYSurveillance() override;

    // Appends a handler for events of kind (1 to 5); the first also installs the native
    // event callback. NULL pCallback raises and registers nothing.
    void AddEventHandler(YInt32 kind, wxYSurveillanceEventHandler pCallback, void* userData);
    // Appends a handler called after every start and stop. NULL raises and adds nothing.
    void AddIsRunningHandler(wxYSurveillanceIsRunningHandler pCallback, void* userData);

    SourceCollection* GetSources() const { return sources_.get(); }

    // Adds template bytes to the engine's watch list under templateId.
    void AddTemplate(const void* pTemplate, YInt32 size, void* templateId);

    // The native callbacks; userData is the wxYSurveillance.
    static YResult OnNativeEvent(HYSurveillance hSurveillance, YInt32 kind, HYSurveillanceEventDetails hDetails,
                                 void* userData);
    static void OnNativeIsRunning(HYSurveillance hSurveillance, void* userData);

    static HYType NativeType();

private:
    template <typename Handler>
    struct Entry {
        Handler handler;
        void* userData;
    };
    typedef Entry<wxYSurveillanceEventHandler> EventEntry;
    typedef Entry<wxYSurveillanceIsRunningHandler> IsRunningEntry;
    // Lists are replaced, never changed: a dispatch keeps the list it took while more
    // handlers are added.
    typedef std::shared_ptr<const std::vector<EventEntry>> EventList;
    typedef std::shared_ptr<const std::vector<IsRunningEntry>> IsRunningList;

    void DispatchEvent(YInt32 kind, HYSurveillanceEventDetails hDetails);
    void DispatchIsRunning();
    EventList EventHandlersOf(YInt32 kind) const;
    IsRunningList IsRunningHandlers() const;

    // Serialises the additions, including the native registration; never taken by a
    // dispatch, so it may be held while calling into the engine.
    std::mutex registrationLock_;
    // Guards the lists for the moment a dispatch takes one or an addition replaces one;
    // nothing is called while it is held.
    mutable std::mutex listLock_;
    std::map<YInt32, EventList> eventHandlers_;
    IsRunningList isRunningHandlers_;
    YInt32 registrations_ = 0;
    std::unique_ptr<SourceCollection> sources_;
};

} // namespace Yarvelle::Surveillance
