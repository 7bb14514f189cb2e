#include "gui/wxYSurveillance.h"

#include "gui/wxCameraMan.h"
#include "gui/wxYException.h"

#include <cstdio>
#include <exception>

namespace Yarvelle::Surveillance {

wxIMPLEMENT_ABSTRACT_CLASS(wxYSurveillance, wxYObject);

namespace {

const HYType surveillanceType = YSurveillanceGetType();

HYSurveillance createEngine()
{
    HYSurveillance handle = nullptr;
    wxYException::CheckResult(YSurveillanceCreate(&handle));
    return handle;
}

// The camera manager's wrapper of the camera, NULL when it has none.
DeviceManager::wxCamera* cameraManagersWrapper(HYObject handle, wxYObject* /*pOwner*/)
{
    DeviceManager::wxCameraMan::CameraCollection* cameras = DeviceManager::wxCameraMan::GetCameras();
    if (cameras == nullptr) return nullptr;
    for (YInt32 i = 0; i < cameras->GetCount(); ++i)
        if (cameras->Get(i)->GetHandle() == handle) return cameras->Get(i);
    return nullptr;
}

// Runs a callback's work so that nothing escapes into the engine's thread: an
// exception ends the work and is reported in one line on standard error.
template <typename Work>
void guarded(const char* what, Work work) noexcept
{
    try {
        work();
    } catch (wxYException* exception) {
        std::fprintf(stderr, "wxYSurveillance: %s failed: %s\n", what, exception->GetMessage().utf8_str().data());
        delete exception;
    } catch (const std::exception& exception) {
        std::fprintf(stderr, "wxYSurveillance: %s failed: %s\n", what, exception.what());
    } catch (...) {
        std::fprintf(stderr, "wxYSurveillance: %s failed with an unknown exception\n", what);
    }
}

// A copy of list with entry appended.
template <typename Entry>
std::shared_ptr<const std::vector<Entry>> appended(const std::shared_ptr<const std::vector<Entry>>& list,
                                                   const Entry& entry)
{
    auto grown = list != nullptr ? std::make_shared<std::vector<Entry>>(*list) : std::make_shared<std::vector<Entry>>();
    grown->push_back(entry);
    return grown;
}

} // namespace

HYType wxYSurveillance::NativeType() { return surveillanceType; }

wxYSurveillance::SourceCollection::SourceCollection(wxYSurveillance* pOwner)
    : wxYSourceCollection<DeviceManager::wxCamera>(pOwner, cameraManagersWrapper)
{
}

// The base claims the engine at once, so that a failure below frees it.
wxYSurveillance::wxYSurveillance() : wxYObject(createEngine(), surveillanceType, true)
{
    sources_ = std::make_unique<SourceCollection>(this);
    wxYException::CheckResult(YSurveillanceAddIsRunningCallback(GetHandle(), OnNativeIsRunning, this));
}

wxYSurveillance::~wxYSurveillance()
{
    // Removing the callbacks waits for a dispatch in progress; none starts afterwards.
    if (registrations_ > 0) YSurveillanceRemoveEventCallback(GetHandle(), OnNativeEvent, -1, this);
    YSurveillanceRemoveIsRunningCallback(GetHandle(), OnNativeIsRunning, this);
    sources_.reset();
}

void wxYSurveillance::AddEventHandler(YInt32 kind, wxYSurveillanceEventHandler pCallback, void* userData)
{
    if (pCallback == nullptr) wxYException::RaiseArgumentNull(L"pCallback");
    std::lock_guard registration(registrationLock_);
    // The engine calls OnNativeEvent under its dispatcher lock, so the list lock is never
    // held while calling into the engine.
    if (registrations_ == 0)
        wxYException::CheckResult(YSurveillanceAddEventCallback(GetHandle(), OnNativeEvent, -1, this));
    ++registrations_;
    std::lock_guard lists(listLock_);
    EventList& list = eventHandlers_[kind];
    list = appended(list, EventEntry{pCallback, userData});
}

void wxYSurveillance::AddIsRunningHandler(wxYSurveillanceIsRunningHandler pCallback, void* userData)
{
    if (pCallback == nullptr) wxYException::RaiseArgumentNull(L"pCallback");
    std::lock_guard lists(listLock_);
    isRunningHandlers_ = appended(isRunningHandlers_, IsRunningEntry{pCallback, userData});
}

void wxYSurveillance::AddTemplate(const void* pTemplate, YInt32 size, void* templateId)
{
    wxYException::CheckResult(YSurveillanceAddTemplate(GetHandle(), pTemplate, size, templateId));
}

wxYSurveillance::EventList wxYSurveillance::EventHandlersOf(YInt32 kind) const
{
    std::lock_guard lists(listLock_);
    const auto found = eventHandlers_.find(kind);
    return found != eventHandlers_.end() ? found->second : nullptr;
}

wxYSurveillance::IsRunningList wxYSurveillance::IsRunningHandlers() const
{
    std::lock_guard lists(listLock_);
    return isRunningHandlers_;
}

YResult wxYSurveillance::OnNativeEvent(HYSurveillance /*hSurveillance*/, YInt32 kind,
                                       HYSurveillanceEventDetails hDetails, void* userData)
{
    guarded("an event handler", [&] { static_cast<wxYSurveillance*>(userData)->DispatchEvent(kind, hDetails); });
    return 0;
}

void wxYSurveillance::OnNativeIsRunning(HYSurveillance /*hSurveillance*/, void* userData)
{
    guarded("a running-state handler", [&] { static_cast<wxYSurveillance*>(userData)->DispatchIsRunning(); });
}

void wxYSurveillance::DispatchEvent(YInt32 kind, HYSurveillanceEventDetails hDetails)
{
    const EventList handlers = EventHandlersOf(kind);
    // The wrapper lives for the handlers' calls only; its native owner is the engine.
    wxYSurveillanceEventDetails details(hDetails);
    Own(&details);
    struct Release {
        wxYSurveillance* surveillance;
        wxYSurveillanceEventDetails* details;
        ~Release() { surveillance->Disown(details); }
    } release{this, &details};
    if (handlers == nullptr) return;
    for (const EventEntry& entry : *handlers) entry.handler(this, kind, &details, entry.userData);
}

void wxYSurveillance::DispatchIsRunning()
{
    const IsRunningList handlers = IsRunningHandlers();
    if (handlers == nullptr) return;
    for (const IsRunningEntry& entry : *handlers) entry.handler(this, entry.userData);
}

} // namespace Yarvelle::Surveillance
