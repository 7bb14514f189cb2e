// The base of every filter: its state (Stopped, Paused, Running), its clock, the graph
// it belongs to and its pins, which subclasses supply.
//
// State changes and connections take the filter lock. Streaming threads never take
// it: they read the state (kept atomic) and rely on connections and clocks changing
// only while the filter is stopped, when no streaming thread runs.
#pragma once

#include "platform/media/com_ptr.h"
#include "platform/media/interfaces.h"

#include <atomic>
#include <mutex>
#include <string>

namespace media {

class CBasePin;

class CBaseFilter : public MediaObject, public IBaseFilter {
public:
    HRESULT QueryInterface(const IID& iid, void** object) override;

    // Stopped → Paused activates the connected pins (pools committed, streaming threads
    // started); → Stopped deactivates every pin and returns once their threads ended.
    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Run(REFERENCE_TIME start) override;
    HRESULT GetState(uint32_t msTimeout, FILTER_STATE* state) override;
    HRESULT SetSyncSource(IReferenceClock* clock) override;
    HRESULT GetSyncSource(IReferenceClock** clock) override;

    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT EnumPins(IEnumPins** pins) override;
    // The name the graph knows the filter by; outside a graph, its own name.
    HRESULT QueryFilterInfo(FILTER_INFO* info) override;
    HRESULT JoinFilterGraph(IFilterGraph* graph, const wchar_t* name) override;

    virtual int GetPinCount() = 0;
    virtual CBasePin* GetPin(int index) = 0;

    FILTER_STATE state() const { return state_.load(); }
    std::recursive_mutex& filterLock() { return lock_; }
    // The clock and the run's start time; read with the filter lock held.
    IReferenceClock* clock() const { return clock_.get(); }
    REFERENCE_TIME startTime() const { return start_; }
    // The name the filter was made with.
    const std::wstring& objectName() const { return objectName_; }

    // Posts an event to the graph's queue; S_FALSE outside a graph.
    HRESULT NotifyEvent(int32_t code, intptr_t param1, intptr_t param2);

protected:
    CBaseFilter(const wchar_t* objectName, const CLSID& clsid);

private:
    // Tells every pin of a state change, with the lock held.
    void announceState();

    std::recursive_mutex lock_;
    std::atomic<FILTER_STATE> state_{State_Stopped};
    REFERENCE_TIME start_ = 0;
    ComPtr<IReferenceClock> clock_;
    // The graph holds the filter, so the filter keeps no reference on the graph.
    IFilterGraph* graph_ = nullptr;
    std::atomic<IMediaEventSink*> sink_{nullptr};
    std::wstring graphName_;
    std::wstring objectName_;
    CLSID clsid_;
};

// Copies name into a fixed array of count characters, cut to fit, always terminated.
void copyName(const std::wstring& name, wchar_t* target, int count);

} // namespace media
