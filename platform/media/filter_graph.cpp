/*
 * Holds a set of filters, joins their pins and moves them between stopped, paused and running as
 * one unit. Filters and connections change only while the graph is stopped; when two pins do not
 * fit directly, connectLocked and connectThrough call each other to insert registered intermediate
 * filters between them. State changes visit a filter after those it feeds, so a receiver is ready
 * before its sender starts. Public methods that use the filters or the clock take mutex_ and pass
 * on to the helpers named Locked, which expect it to be held because it cannot be taken twice.
 * Events and GetState stay outside that lock, so streaming threads can use them during a state
 * change.
 */
#include "platform/media/filter_graph.h"

#include "platform/media/com_ptr.h"
#include "platform/media/enumerators.h"
#include "platform/media/graph_events.h"
#include "platform/media/pin_helpers.h"
#include "platform/media/registry.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace media {

namespace {

// How many filters Connect may chain between two pins (decoder, converter, ...).
constexpr int maxIntermediateFilters = 4;

bool hasOutputPins(IBaseFilter* filter)
{
    for (const auto& pin : pinsOf(filter)) {
        if (directionOf(pin.get()) == PINDIR_OUTPUT) return true;
    }
    return false;
}

bool hasConnectedInput(IBaseFilter* filter)
{
    for (const auto& pin : pinsOf(filter)) {
        if (directionOf(pin.get()) == PINDIR_INPUT && connectedPinOf(pin.get())) return true;
    }
    return false;
}

// The filters that filter's output pins feed.
std::vector<IBaseFilter*> downstreamOf(IBaseFilter* filter)
{
    // The pointers carry no reference, and downstreamFirst only compares them with others. A
    // filter fed through two pins is listed twice, which does no harm there.
    std::vector<IBaseFilter*> next;
    for (const auto& pin : pinsOf(filter)) {
        if (directionOf(pin.get()) != PINDIR_OUTPUT) continue;
        if (ComPtr<IPin> other = connectedPinOf(pin.get())) next.push_back(ownerOf(other.get()).get());
    }
    return next;
}

class FilterGraph final : public MediaObject,
                          public IGraphBuilder,
                          public IMediaControl,
                          public IMediaEvent,
                          public IMediaFilter,
                          public IMediaEventSink {
public:
    // Streaming has to end before pins are disconnected. Removing each filter properly also makes
    // it forget the graph, which matters when the application still holds the filter after the
    // graph is gone.
    ~FilterGraph() override
    {
        std::lock_guard lock(mutex_);
        stopLocked();
        while (!filters_.empty()) removeLocked(filters_.back().filter.get());
    }

    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        if (object == nullptr) return E_POINTER;
        // Each interface is a separate base with its own address inside the object, so the cast
        // must name the one asked for. IGraphBuilder derives from IFilterGraph and answers for
        // both.
        if (iid == IID_IGraphBuilder || iid == IID_IFilterGraph) return getInterface(static_cast<IGraphBuilder*>(this), object);
        if (iid == IID_IMediaControl) return getInterface(static_cast<IMediaControl*>(this), object);
        if (iid == IID_IMediaEvent) return getInterface(static_cast<IMediaEvent*>(this), object);
        if (iid == IID_IMediaFilter) return getInterface(static_cast<IMediaFilter*>(this), object);
        if (iid == IID_IMediaEventSink) return getInterface(static_cast<IMediaEventSink*>(this), object);
        return MediaObject::QueryInterface(iid, object);
    }

    // ---- IFilterGraph ----

    HRESULT AddFilter(IBaseFilter* filter, const wchar_t* name) override
    {
        if (filter == nullptr) return E_POINTER;
        std::lock_guard lock(mutex_);
        // Tested under the lock, so the graph cannot be started between the test and the change.
        if (state_ != State_Stopped) return VFW_E_NOT_STOPPED;
        return addLocked(filter, name);
    }

    HRESULT RemoveFilter(IBaseFilter* filter) override
    {
        if (filter == nullptr) return E_POINTER;
        std::lock_guard lock(mutex_);
        if (state_ != State_Stopped) return VFW_E_NOT_STOPPED;
        return removeLocked(filter);
    }

    HRESULT EnumFilters(IEnumFilters** filters) override;

    HRESULT FindFilterByName(const wchar_t* name, IBaseFilter** filter) override
    {
        if (name == nullptr || filter == nullptr) return E_POINTER;
        // The comparison is exact, including case. uniqueName keeps names distinct within the
        // graph, so the first match is the only one. The caller receives a reference of its own to
        // release.
        std::lock_guard lock(mutex_);
        *filter = nullptr;
        for (const auto& entry : filters_) {
            if (entry.name == name) {
                *filter = ComPtr<IBaseFilter>(entry.filter).detach();
                return S_OK;
            }
        }
        return VFW_E_NOT_FOUND;
    }

    // Tries just these two pins with the given type and inserts no filter, in contrast to Connect.
    HRESULT ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* type) override
    {
        if (output == nullptr || input == nullptr) return E_POINTER;
        std::lock_guard lock(mutex_);
        if (state_ != State_Stopped) return VFW_E_NOT_STOPPED;
        if (directionOf(output) != PINDIR_OUTPUT || directionOf(input) != PINDIR_INPUT) return VFW_E_INVALID_DIRECTION;
        return output->Connect(input, type);
    }

    // Releases this pin's end only; the pin at the other end needs a call of its own.
    HRESULT Disconnect(IPin* pin) override
    {
        if (pin == nullptr) return E_POINTER;
        std::lock_guard lock(mutex_);
        if (state_ != State_Stopped) return VFW_E_NOT_STOPPED;
        return pin->Disconnect();
    }

    // ---- IGraphBuilder ----

    HRESULT Connect(IPin* output, IPin* input) override
    {
        if (output == nullptr || input == nullptr) return E_POINTER;
        std::lock_guard lock(mutex_);
        if (state_ != State_Stopped) return VFW_E_NOT_STOPPED;
        return connectLocked(output, input, 0);
    }

    HRESULT Render(IPin* output) override;
    HRESULT AddSourceFilter(const wchar_t* fileName, const wchar_t* filterName, IBaseFilter** filter) override;

    // ---- IMediaControl and IMediaFilter ----

    HRESULT Run() override
    {
        std::lock_guard lock(mutex_);
        // Null lets runLocked choose the start: the present time on a first run, or the earlier
        // start moved on by the length of the pause.
        return runLocked(nullptr);
    }

    HRESULT Run(REFERENCE_TIME start) override
    {
        std::lock_guard lock(mutex_);
        return runLocked(&start);
    }

    HRESULT Pause() override
    {
        std::lock_guard lock(mutex_);
        return pauseLocked();
    }

    HRESULT Stop() override
    {
        std::lock_guard lock(mutex_);
        return stopLocked();
    }

    // Pausing cues nothing here, so there is nothing to wait for before stopping.
    HRESULT StopWhenReady() override { return Stop(); }

    // Lock-free: a streaming thread may ask while Stop waits for it.
    HRESULT GetState(int32_t, FILTER_STATE* state) override
    {
        if (state == nullptr) return E_POINTER;
        *state = state_.load();
        return S_OK;
    }

    // The typed zero selects the overload above, so both interfaces give the same answer. The
    // timeout is ignored in both.
    HRESULT GetState(uint32_t, FILTER_STATE* state) override { return GetState(int32_t{0}, state); }

    HRESULT SetSyncSource(IReferenceClock* clock) override
    {
        std::lock_guard lock(mutex_);
        if (state_ != State_Stopped) return VFW_E_NOT_STOPPED;
        // Set for a null clock as well: asking for no clock is also a choice, and activateLocked
        // must not replace it with the default one.
        clockChosen_ = true;
        useClock(clock);
        return S_OK;
    }

    HRESULT GetSyncSource(IReferenceClock** clock) override
    {
        if (clock == nullptr) return E_POINTER;
        std::lock_guard lock(mutex_);
        *clock = ComPtr<IReferenceClock>(clock_).detach();
        return S_OK;
    }

    // ---- IMediaEvent and IMediaEventSink ----

    HRESULT GetEvent(int32_t* code, intptr_t* param1, intptr_t* param2, int32_t msTimeout) override
    {
        return events_.get(code, param1, param2, msTimeout);
    }

    HRESULT WaitForCompletion(int32_t msTimeout, int32_t* code) override
    {
        // Waits without mutex_; otherwise Stop and every other control call would be blocked for
        // as long as the application waits.
        return events_.waitForCompletion(msTimeout, code);
    }

    HRESULT CancelDefaultHandling(int32_t code) override { return events_.cancelDefaultHandling(code); }
    HRESULT RestoreDefaultHandling(int32_t code) override { return events_.restoreDefaultHandling(code); }
    HRESULT FreeEventParams(int32_t, intptr_t, intptr_t) override { return S_OK; }

    // Filters call this from their streaming threads. It must not take mutex_, since stopLocked
    // holds it while it may be waiting for just such a thread to finish.
    HRESULT Notify(int32_t code, intptr_t param1, intptr_t param2) override
    {
        events_.notify(code, param1, param2);
        return S_OK;
    }

private:
    struct Entry {
        // The graph's own reference, which keeps the filter alive until removeLocked.
        ComPtr<IBaseFilter> filter;
        // The name as made unique by addLocked, the same one the filter was told when it joined.
        std::wstring name;
    };

    std::vector<Entry>::iterator find(IBaseFilter* filter)
    {
        return std::find_if(filters_.begin(), filters_.end(), [&](const Entry& entry) { return entry.filter.get() == filter; });
    }

    bool nameTaken(const std::wstring& name) const
    {
        return std::any_of(filters_.begin(), filters_.end(), [&](const Entry& entry) { return entry.name == name; });
    }

    // The name itself when free, else the first free one with " 0001", " 0002", ...
    // after it; names are cut to fit a FILTER_INFO.
    std::wstring uniqueName(const wchar_t* name, bool* renamed) const
    {
        std::wstring base = name != nullptr ? name : L"";
        // One character is left for the terminating null. A null name counts as empty, so the
        // first unnamed filter is called "" and the second " 0001".
        base = base.substr(0, MAX_FILTER_NAME - 1);
        *renamed = false;
        if (!nameTaken(base)) return base;
        *renamed = true;
        // Leaves room for the five characters of the suffix and the terminating null: with a
        // MAX_FILTER_NAME of 128 the stem has at most 122 characters and the name 127.
        std::wstring stem = base.substr(0, MAX_FILTER_NAME - 6);
        for (int number = 1;; ++number) {
            wchar_t suffix[16];
            std::swprintf(suffix, 16, L" %04d", number);
            std::wstring candidate = stem + suffix;
            if (!nameTaken(candidate)) return candidate;
        }
    }

    // The filter is listed only after it has agreed to join, so a refusal leaves the graph
    // unchanged. It receives the current clock at once, which may be null. VFW_S_DUPLICATE_NAME is
    // a success code, so callers have to test with FAILED and not compare with S_OK.
    HRESULT addLocked(IBaseFilter* filter, const wchar_t* name)
    {
        if (find(filter) != filters_.end()) return E_INVALIDARG;
        bool renamed = false;
        std::wstring unique = uniqueName(name, &renamed);
        HRESULT hr = filter->JoinFilterGraph(this, unique.c_str());
        if (FAILED(hr)) return hr;
        filter->SetSyncSource(clock_.get());
        filters_.push_back({ComPtr<IBaseFilter>(filter), unique});
        return renamed ? VFW_S_DUPLICATE_NAME : S_OK;
    }

    HRESULT removeLocked(IBaseFilter* filter)
    {
        auto entry = find(filter);
        if (entry == filters_.end()) return VFW_E_NOT_FOUND;
        // Erasing the entry drops the graph's reference, so this one keeps the filter alive for
        // the steps that follow.
        ComPtr<IBaseFilter> leaving = entry->filter;
        filters_.erase(entry);
        // Both ends, because the neighbours stay in the graph and would otherwise still count as
        // connected to the leaving filter.
        for (const auto& pin : pinsOf(leaving.get())) disconnectBothEnds(pin.get());
        leaving->SetSyncSource(nullptr);
        leaving->JoinFilterGraph(nullptr, nullptr);
        return S_OK;
    }

    HRESULT connectLocked(IPin* output, IPin* input, int depth);
    HRESULT connectThrough(const RegisteredClass& intermediate, IPin* output, IPin* input, int depth);

    // Null takes the clock away from the graph and from every filter in it.
    void useClock(IReferenceClock* clock)
    {
        clock_ = clock;
        for (const auto& entry : filters_) entry.filter->SetSyncSource(clock);
    }

    // Without a clock the time is always 0, so the sums in runLocked leave start_ as it was.
    REFERENCE_TIME clockNow() const
    {
        REFERENCE_TIME now = 0;
        if (clock_) clock_->GetTime(&now);
        return now;
    }

    // Every filter, each after all the filters it feeds.
    std::vector<IBaseFilter*> downstreamFirst() const
    {
        // For source, decoder and renderer in a chain, the first round finds only the renderer
        // feeding nothing that is left, the next round the decoder, the last the source. A filter
        // without connections qualifies at once.
        std::vector<IBaseFilter*> ordered;
        std::vector<IBaseFilter*> left;
        for (const auto& entry : filters_) left.push_back(entry.filter.get());
        while (!left.empty()) {
            auto ready = std::find_if(left.begin(), left.end(), [&](IBaseFilter* filter) {
                auto next = downstreamOf(filter);
                return std::all_of(next.begin(), next.end(), [&](IBaseFilter* fed) {
                    return std::find(left.begin(), left.end(), fed) == left.end();
                });
            });
            if (ready == left.end()) ready = left.begin(); // a loop: break it anywhere
            ordered.push_back(*ready);
            left.erase(ready);
        }
        return ordered;
    }

    // A filter without outputs whose input is unconnected is left out: no stream reaches it, so it
    // could never report an end.
    int rendererCount() const
    {
        return static_cast<int>(std::count_if(filters_.begin(), filters_.end(), [](const Entry& entry) {
            return !hasOutputPins(entry.filter.get()) && hasConnectedInput(entry.filter.get());
        }));
    }

    // Takes every filter to a new state; when one refuses, the whole graph stops, so
    // that no filter is left running on its own.
    template <class Change>
    HRESULT changeEveryFilter(Change change)
    {
        // Filters visited before the refusal have already changed, hence the stop for all. The
        // caller gets the code of the refusal, not the result of stopping.
        for (IBaseFilter* filter : downstreamFirst()) {
            HRESULT hr = change(filter);
            if (FAILED(hr)) {
                stopLocked();
                return hr;
            }
        }
        return S_OK;
    }

    HRESULT activateLocked()
    {
        // Made on the first start when nobody chose a clock, and kept for later starts. If it
        // cannot be created the graph goes on without one.
        if (!clockChosen_ && !clock_) {
            ComPtr<IReferenceClock> clock;
            if (SUCCEEDED(CoCreateInstance(CLSID_SystemClock, nullptr, CLSCTX_INPROC_SERVER, IID_IReferenceClock,
                                           reinterpret_cast<void**>(clock.put())))) {
                useClock(clock.get());
            }
        }
        // The count has to be in place before the first filter is paused, as filters may send
        // events from then on.
        events_.activated(rendererCount());
        HRESULT hr = changeEveryFilter([](IBaseFilter* filter) { return filter->Pause(); });
        if (FAILED(hr)) return hr;
        state_ = State_Paused;
        // Being stopped ends the old timeline: the next run starts at the present time and does
        // not continue from pausedAt_.
        ranSinceActivated_ = false;
        return S_OK;
    }

    HRESULT pauseLocked()
    {
        if (state_ == State_Stopped) return activateLocked();
        if (state_ == State_Running) {
            // Read before the filters are told, so the time they take to pause counts as part of
            // the pause. runLocked needs it to move start_ on.
            pausedAt_ = clockNow();
            for (IBaseFilter* filter : downstreamFirst()) filter->Pause();
            state_ = State_Paused;
        }
        return S_OK;
    }

    // A stopped graph is first taken through the paused state, so filters are not sent from
    // stopped straight to running.
    HRESULT runLocked(const REFERENCE_TIME* start)
    {
        if (state_ == State_Running) return S_OK;
            if (state_ == State_Stopped) {
            HRESULT activated = activateLocked();
            if (FAILED(activated)) return activated;
        }
        // Read after activation, which may have created the clock and may itself take time.
        REFERENCE_TIME now = clockNow();
        if (start != nullptr) {
            start_ = *start;
        } else if (ranSinceActivated_) {
            // With start_ at 100, a pause at 500 and a new run at 800, start_ becomes 400: stream
            // time goes on at 800 - 400 = 400, just where it stood at 500 - 100.
            start_ += now - pausedAt_; // the stream time that passed stays passed
        } else {
            start_ = now;
        }
        HRESULT hr = changeEveryFilter([&](IBaseFilter* filter) { return filter->Run(start_); });
        if (FAILED(hr)) return hr;
        state_ = State_Running;
        ranSinceActivated_ = true;
        return S_OK;
    }

    // Goes on after a failure, so that the remaining filters are stopped as well, and returns the
    // first error. The graph counts as stopped in either case.
    HRESULT stopLocked()
    {
        HRESULT result = S_OK;
        // The order matters for ending the threads: a filter waiting in a delivery is let go once
        // the filter below it has stopped, and can then finish its own Stop.
        for (IBaseFilter* filter : downstreamFirst()) {
            HRESULT hr = filter->Stop();
            if (FAILED(hr) && SUCCEEDED(result)) result = hr;
        }
        state_ = State_Stopped;
        events_.stopped();
        return result;
    }

    std::mutex mutex_;
    std::vector<Entry> filters_;
    std::atomic<FILTER_STATE> state_{State_Stopped};
    ComPtr<IReferenceClock> clock_;
    bool clockChosen_ = false; // SetSyncSource was called: no default clock
    // The clock time at which stream time is 0, handed to every filter by Run.
    REFERENCE_TIME start_ = 0;
    // Meaningful only when the graph was paused after running; ranSinceActivated_ tells whether it
    // was.
    REFERENCE_TIME pausedAt_ = 0;
    bool ranSinceActivated_ = false;
    GraphEvents events_;
};

HRESULT FilterGraph::EnumFilters(IEnumFilters** filters)
{
    if (filters == nullptr) return E_POINTER;
    std::lock_guard lock(mutex_);
    // The copy holds references, so the enumerator can be used while filters are added or removed;
    // such changes do not show up in it.
    std::vector<ComPtr<IBaseFilter>> snapshot;
    for (const auto& entry : filters_) snapshot.push_back(entry.filter);
    return createFilterEnumerator(std::move(snapshot), filters);
}

HRESULT FilterGraph::connectLocked(IPin* output, IPin* input, int depth)
{
    if (directionOf(output) != PINDIR_OUTPUT || directionOf(input) != PINDIR_INPUT) return VFW_E_INVALID_DIRECTION;
    if (connectedPinOf(output) || connectedPinOf(input)) return VFW_E_ALREADY_CONNECTED;
    // The null type leaves it to the two pins to agree on one.
    if (SUCCEEDED(output->Connect(input, nullptr))) return S_OK;
    // Depths 0 to 3 may each insert a filter, so at depth 4 only a direct connection is tried. A
    // chain of decoder and converter inserts at depths 0 and 1 and connects directly at depth 2.
    if (depth < maxIntermediateFilters) {
        // The search goes deep first and takes the first chain that works, which need not be the
        // shortest. The order of the registered classes therefore decides between possible chains.
        for (const RegisteredClass& intermediate : intermediateMediaClasses()) {
            if (SUCCEEDED(connectThrough(intermediate, output, input, depth))) return S_OK;
        }
    }
    return VFW_E_CANNOT_CONNECT;
}

// Adds a filter of the intermediate class, connects output to one of its inputs and
// one of its outputs on to input; on failure takes it out again, so the graph is left
// as it was.
HRESULT FilterGraph::connectThrough(const RegisteredClass& intermediate, IPin* output, IPin* input, int depth)
{
    ComPtr<IBaseFilter> filter;
    HRESULT hr = CoCreateInstance(intermediate.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                  reinterpret_cast<void**>(filter.put()));
    if (FAILED(hr)) return hr;
    // Added before any pin is tried, so the filter already knows its graph and clock while it
    // connects. A second filter of the same class gets a numbered name, which counts as success.
    hr = addLocked(filter.get(), intermediate.name.c_str());
    if (FAILED(hr)) return hr;
    std::vector<ComPtr<IPin>> pins = pinsOf(filter.get());
    for (const auto& in : pins) {
        if (directionOf(in.get()) != PINDIR_INPUT || FAILED(output->Connect(in.get(), nullptr))) continue;
        for (const auto& out : pins) {
            // The rest of the way is an ordinary connection one level deeper; if it fails, filters
            // inserted there have already been taken out again.
            if (directionOf(out.get()) == PINDIR_OUTPUT && SUCCEEDED(connectLocked(out.get(), input, depth + 1))) return S_OK;
        }
        // Output must be free again before the filter's next input is tried, and before the caller
        // goes on to another class.
        disconnectBothEnds(output);
    }
    removeLocked(filter.get());
    return VFW_E_CANNOT_CONNECT;
}

HRESULT FilterGraph::Render(IPin* output)
{
    if (output == nullptr) return E_POINTER;
    std::lock_guard lock(mutex_);
    if (state_ != State_Stopped) return VFW_E_NOT_STOPPED;
    if (directionOf(output) != PINDIR_OUTPUT) return VFW_E_INVALID_DIRECTION;
    if (connectedPinOf(output)) return VFW_E_ALREADY_CONNECTED;
    ComPtr<IBaseFilter> owner = ownerOf(output);
    // Copied because connectLocked adds and removes entries in filters_, which would invalidate a
    // loop over it. The copy also keeps intermediate filters inserted on the way from becoming
    // targets. Output's own filter is left out so that it does not feed itself.
    std::vector<ComPtr<IBaseFilter>> candidates;
    for (const auto& entry : filters_) {
        if (entry.filter.get() != owner.get()) candidates.push_back(entry.filter);
    }
    for (const auto& candidate : candidates) {
        for (const auto& pin : pinsOf(candidate.get())) {
            // Only inputs that are still free are tried, in the order in which the filters joined
            // the graph, and the first that connects wins.
            if (directionOf(pin.get()) != PINDIR_INPUT || connectedPinOf(pin.get())) continue;
            if (SUCCEEDED(connectLocked(output, pin.get(), 0))) return S_OK;
        }
    }
    return VFW_E_CANNOT_RENDER;
}

HRESULT FilterGraph::AddSourceFilter(const wchar_t* fileName, const wchar_t* filterName, IBaseFilter** filter)
{
    if (fileName == nullptr || filter == nullptr) return E_POINTER;
    *filter = nullptr;
    std::lock_guard lock(mutex_);
    if (state_ != State_Stopped) return VFW_E_NOT_STOPPED;
    // Returned as it is when no source class is registered; otherwise the result is that of the
    // last class tried.
    HRESULT result = VFW_E_NOT_FOUND;
    for (const RegisteredClass& source : mediaClassesOfKind(ClassKind::source)) {
        ComPtr<IBaseFilter> made;
        result = CoCreateInstance(source.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                  reinterpret_cast<void**>(made.put()));
        if (FAILED(result)) continue;
        ComPtr<IFileSourceFilter> loader = made.as<IFileSourceFilter>();
        // The file is loaded before the filter joins, so a source that cannot read it never enters
        // the graph and is released at the end of the round.
        result = loader ? loader->Load(fileName, nullptr) : E_NOINTERFACE;
        if (FAILED(result)) continue;
        result = addLocked(made.get(), filterName != nullptr ? filterName : source.name.c_str());
        if (FAILED(result)) continue;
        *filter = made.detach();
        // May be VFW_S_DUPLICATE_NAME, which tells the caller that the filter was added under
        // another name. The caller's reference is separate from the one kept in filters_.
        return result;
    }
    return result;
}

} // namespace

HRESULT createFilterGraph(IUnknown** object)
{
    return createObject<FilterGraph, IGraphBuilder>(object);
}

} // namespace media
