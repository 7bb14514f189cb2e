/*
 * Filters' events enter through notify, which queues them under one mutex, and get or
 * waitForCompletion takes them out, sleeping on one condition variable until something suitable
 * arrives. Between activated and stopped, end-of-stream reports are counted against the renderer
 * count, so activated must come before the first of them.
 */
#include "platform/media/graph_events.h"

#include <algorithm>
#include <chrono>

namespace media {

namespace {

bool endsStream(int32_t code)
{
    return code == EC_COMPLETE || code == EC_ERRORABORT || code == EC_USERABORT;
}

} // namespace

void GraphEvents::activated(int renderers)
{
    std::lock_guard lock(mutex_);
    active_ = true;
    renderers_ = renderers;
    completed_ = 0;
    completionStatus_ = S_OK;
}

void GraphEvents::stopped()
{
    {
        // The flag changes under the mutex, so a waiter cannot miss it between testing its
        // condition and falling asleep.
        std::lock_guard lock(mutex_);
        active_ = false;
    }
    changed_.notify_all();
}

void GraphEvents::notify(int32_t code, intptr_t param1, intptr_t param2)
{
    std::lock_guard lock(mutex_);
    // With no renderers to count, a completion is queued as it came.
    if (code != EC_COMPLETE || !combineCompletion_ || renderers_ == 0) {
        push({code, param1, param2});
        return;
    }
    if (!active_) return;
    // The first failure sticks for the run; later results don't replace it.
    if (FAILED(static_cast<HRESULT>(param1)) && SUCCEEDED(completionStatus_)) {
        completionStatus_ = static_cast<HRESULT>(param1);
    }
    // With two renderers, the first report only raises the count to 1; the second makes it 2 and
    // queues the single event.
    if (++completed_ == renderers_) push({EC_COMPLETE, completionStatus_, 0});
}

void GraphEvents::push(const Event& event)
{
    queue_.push_back(event);
    // Waiters have different conditions, so waking just one could pick one that this event doesn't
    // satisfy.
    changed_.notify_all();
}

template <class Predicate>
bool GraphEvents::waitUntil(std::unique_lock<std::mutex>& lock, int32_t msTimeout, Predicate ready)
{
    if (msTimeout < 0) {
        changed_.wait(lock, ready);
        return true;
    }
    return changed_.wait_for(lock, std::chrono::milliseconds(msTimeout), ready);
}

HRESULT GraphEvents::get(int32_t* code, intptr_t* param1, intptr_t* param2, int32_t msTimeout)
{
    if (code == nullptr || param1 == nullptr || param2 == nullptr) return E_POINTER;
    std::unique_lock lock(mutex_);
    if (!waitUntil(lock, msTimeout, [&] { return !queue_.empty(); })) return E_ABORT;
    Event event = queue_.front();
    queue_.pop_front();
    *code = event.code;
    *param1 = event.param1;
    *param2 = event.param2;
    return S_OK;
}

HRESULT GraphEvents::waitForCompletion(int32_t msTimeout, int32_t* code)
{
    if (code == nullptr) return E_POINTER;
    *code = 0;
    std::unique_lock lock(mutex_);
    auto ending = [&] {
        return std::find_if(queue_.begin(), queue_.end(), [](const Event& event) { return endsStream(event.code); });
    };
    // An ending already queued is still delivered after a stop.
    if (!waitUntil(lock, msTimeout, [&] { return ending() != queue_.end() || !active_; })) return E_ABORT;
    auto event = ending();
    if (event == queue_.end()) return VFW_E_WRONG_STATE;
    *code = event->code;
    // Events queued before this one stay for get.
    queue_.erase(event);
    return S_OK;
}

HRESULT GraphEvents::cancelDefaultHandling(int32_t code)
{
    if (code != EC_COMPLETE) return E_INVALIDARG;
    std::lock_guard lock(mutex_);
    combineCompletion_ = false;
    return S_OK;
}

HRESULT GraphEvents::restoreDefaultHandling(int32_t code)
{
    if (code != EC_COMPLETE) return E_INVALIDARG;
    std::lock_guard lock(mutex_);
    combineCompletion_ = true;
    return S_OK;
}

} // namespace media
