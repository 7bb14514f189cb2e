/*
 * Carries a filter through its three states and keeps its ties to the clock, the graph and the
 * event sink. Run goes through Pause when the filter is stopped, Pause activates the connected
 * pins, and Stop deactivates them all; each change is then announced to every pin. The filter lock
 * covers these steps, while the state and the sink are atomics that can be read without it.
 */
#include "platform/media/base_filter.h"

#include "platform/media/enumerators.h"
#include "platform/media/pins.h"

#include <algorithm>
#include <vector>

namespace media {

void copyName(const std::wstring& name, wchar_t* target, int count)
{
    // count must be at least 1, as one place is kept for the terminator. With count 4, "Camera"
    // becomes "Cam".
    size_t length = std::min(name.size(), static_cast<size_t>(count - 1));
    std::copy_n(name.data(), length, target);
    target[length] = L'\0';
}

CBaseFilter::CBaseFilter(const wchar_t* objectName, const CLSID& clsid)
    : objectName_(objectName != nullptr ? objectName : L""), clsid_(clsid)
{
}

HRESULT CBaseFilter::QueryInterface(const IID& iid, void** object)
{
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IBaseFilter || iid == IID_IMediaFilter) return getInterface(static_cast<IBaseFilter*>(this), object);
    return MediaObject::QueryInterface(iid, object);
}

HRESULT CBaseFilter::Stop()
{
    std::lock_guard lock(lock_);
    HRESULT result = S_OK;
    if (state_ != State_Stopped) {
        for (int i = 0; i < GetPinCount(); ++i) {
            HRESULT hr = GetPin(i)->Inactive();
            // A failing pin does not end the loop: the others are still deactivated, the filter
            // still becomes stopped, and the first error is returned.
            if (FAILED(hr) && SUCCEEDED(result)) result = hr;
        }
        state_ = State_Stopped;
        announceState();
    }
    return result;
}

HRESULT CBaseFilter::Pause()
{
    std::lock_guard lock(lock_);
    // Coming from Running, the pins are already active, so only the state changes.
    if (state_ == State_Stopped) {
        for (int i = 0; i < GetPinCount(); ++i) {
            CBasePin* pin = GetPin(i);
            if (!pin->IsConnected()) continue;
            HRESULT hr = pin->Active();
            if (FAILED(hr)) {
                // Nothing left half-started: every pin goes back to inactive.
                for (int j = 0; j < GetPinCount(); ++j) GetPin(j)->Inactive();
                // state_ has not been touched, so the filter stays stopped and no pin is told of a
                // change.
                return hr;
            }
        }
    }
    state_ = State_Paused;
    announceState();
    return S_OK;
}

HRESULT CBaseFilter::Run(REFERENCE_TIME start)
{
    std::lock_guard lock(lock_);
    if (state_ == State_Stopped) {
        // Pause takes the filter lock again, which works because the mutex is recursive. Pins
        // therefore hear of Paused first and Running second.
        HRESULT hr = Pause();
        if (FAILED(hr)) return hr;
    }
    start_ = start;
    state_ = State_Running;
    announceState();
    return S_OK;
}

void CBaseFilter::announceState()
{
    for (int i = 0; i < GetPinCount(); ++i) GetPin(i)->StateChanged(state_, start_);
}

HRESULT CBaseFilter::GetState(uint32_t, FILTER_STATE* state)
{
    if (state == nullptr) return E_POINTER;
    *state = state_;
    return S_OK;
}

HRESULT CBaseFilter::SetSyncSource(IReferenceClock* clock)
{
    std::lock_guard lock(lock_);
    clock_ = clock;
    return S_OK;
}

HRESULT CBaseFilter::GetSyncSource(IReferenceClock** clock)
{
    if (clock == nullptr) return E_POINTER;
    std::lock_guard lock(lock_);
    *clock = ComPtr<IReferenceClock>(clock_).detach();
    // Detaching a temporary ComPtr gives the caller a reference of its own, which the caller must
    // release.
    return S_OK;
}

HRESULT CBaseFilter::GetClassID(CLSID* clsid)
{
    if (clsid == nullptr) return E_POINTER;
    *clsid = clsid_;
    return S_OK;
}

HRESULT CBaseFilter::EnumPins(IEnumPins** pins)
{
    if (pins == nullptr) return E_POINTER;
    std::lock_guard lock(lock_);
    std::vector<ComPtr<IPin>> snapshot;
    // The enumerator gets its own list of referenced pins, gathered under the lock, so walking it
    // needs no filter lock.
    for (int i = 0; i < GetPinCount(); ++i) snapshot.emplace_back(GetPin(i));
    return createPinEnumerator(std::move(snapshot), pins);
}

HRESULT CBaseFilter::QueryFilterInfo(FILTER_INFO* info)
{
    if (info == nullptr) return E_POINTER;
    std::lock_guard lock(lock_);
    copyName(graph_ != nullptr ? graphName_ : objectName_, info->achName, MAX_FILTER_NAME);
    info->pGraph = ComPtr<IFilterGraph>(graph_).detach();
    return S_OK;
}

HRESULT CBaseFilter::JoinFilterGraph(IFilterGraph* graph, const wchar_t* name)
{
    std::lock_guard lock(lock_);
    graph_ = graph;
    graphName_ = graph != nullptr && name != nullptr ? name : L"";
    // The sink is the graph itself; its reference goes back at once, like the graph's.
    ComPtr<IMediaEventSink> sink;
    if (graph != nullptr) sink = ComPtr<IFilterGraph>(graph).as<IMediaEventSink>();
    // Kept as a bare pointer; leaving the graph, with graph null, stores null here and so stops
    // events.
    sink_ = sink.get();
    return S_OK;
}

HRESULT CBaseFilter::NotifyEvent(int32_t code, intptr_t param1, intptr_t param2)
{
    // Loaded once, so the pointer tested is the one called.
    IMediaEventSink* sink = sink_.load();
    if (sink == nullptr) return S_FALSE;
    return sink->Notify(code, param1, param2);
}

} // namespace media
