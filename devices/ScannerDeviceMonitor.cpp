/*
 * Keeps the list of plugged-in scanner devices, known_, and reports changes to the system
 * callback. Start takes a first list and launches a thread that asks the modules again after every
 * pollInterval and compares. Devices of modules that accepted the monitor's target are left out of
 * that comparison; their changes arrive as messages at WindowProc, which updates known_ itself.
 * The thread, WindowProc and the queries share known_ under lock_, while lifecycle_ keeps Start
 * and Stop apart. Stop joins the thread, so it must not be called from it.
 */
#include "devices/ScannerDeviceMonitor.h"

#include "devices/ScannerBridgeState.h"
#include "platform/msgtarget.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace y::devices {

namespace {

// Gives the monitor target to every module that takes one (NULL takes it back). A module
// that fails to take it is polled from then on.
void offerTargetToModules(ScanMsgTarget* target)
{
    ScannerBridgeState& bridge = scannerBridge();
    std::lock_guard guard(bridge.lock);
    for (ScannerModule& module : bridge.modules) {
        if (module.setDeviceStatusHWnd == nullptr) continue;
        // A cleared entry is also the mark by which Enumerate flags the module's devices as
        // polled. A failure to give the target back leaves the entry, so the module is offered a
        // target again at the next start.
        if (module.setDeviceStatusHWnd(target) < 0 && target != nullptr) module.setDeviceStatusHWnd = nullptr;
    }
}

} // namespace

// DeviceIdSet

CkvxDeviceMonitor::DeviceIdSet::DeviceIdSet()
    : ids(new ScanBStr[idCapacity]()), polled(new int32_t[idCapacity]())
{
}

CkvxDeviceMonitor::DeviceIdSet::~DeviceIdSet()
{
    for (int32_t i = 0; i < count; ++i) ScanBStrFree(ids[i]);
}

void CkvxDeviceMonitor::DeviceIdSet::swap(DeviceIdSet& other) noexcept
{
    std::swap(ids, other.ids);
    std::swap(polled, other.polled);
    std::swap(count, other.count);
}

bool CkvxDeviceMonitor::DeviceIdSet::containsPolled(const wchar_t* id) const
{
    for (int32_t i = 0; i < count; ++i)
        if (polled[i] != 0 && sameDeviceId(ids[i], id)) return true;
    return false;
}

void CkvxDeviceMonitor::DeviceIdSet::enumerate()
{
    // Meant for an empty set: Enumerate clears the slots without freeing what they hold, so ids
    // already in the set would be lost.
    if (Enumerate(idCapacity, ids.get(), &count, polled.get()) < 0) count = 0;
}

// StopEvent

void CkvxDeviceMonitor::StopEvent::set()
{
    {
        std::lock_guard guard(lock_);
        set_ = true;
    }
    changed_.notify_all();
}

void CkvxDeviceMonitor::StopEvent::reset()
{
    std::lock_guard guard(lock_);
    set_ = false;
}

bool CkvxDeviceMonitor::StopEvent::waitFor(std::chrono::milliseconds timeout)
{
    std::unique_lock guard(lock_);
    return changed_.wait_for(guard, timeout, [this] { return set_; });
}

// CkvxDeviceMonitor

CkvxDeviceMonitor::CkvxDeviceMonitor() = default;

CkvxDeviceMonitor::~CkvxDeviceMonitor()
{
    Stop();
}

ScanHResult CkvxDeviceMonitor::Start()
{
    // Queries come through here, also from the system callback on the monitor's own thread. During
    // a Stop, which holds lifecycle_ while it waits for that thread, taking the lock here would
    // block both for good; running_ stays true until the join is over, so such a call returns at
    // once.
    if (running_.load()) return SCAN_S_OK;
    std::lock_guard lifecycle(lifecycle_);
    if (thread_.joinable()) return SCAN_S_OK;
    // A stop leaves the event set; a thread started again would end at once.
    stop_.reset();
    // The target is offered before the first enumeration, because a module's refusal decides
    // whether its devices are flagged as polled.
    if (window_ == nullptr) openWindow();
    try {
        DeviceIdSet current;
        current.enumerate();
        {
            std::lock_guard guard(lock_);
            known_.swap(current);
        }
        thread_ = std::thread(&CkvxDeviceMonitor::ThreadProc, this);
        threadId_ = thread_.get_id();
    } catch (const std::exception&) {
        offerTargetToModules(nullptr);
        closeWindow();
        return SCAN_E_UNEXPECTED;
    }
    running_ = true;
    return SCAN_S_OK;
}

void CkvxDeviceMonitor::Stop()
{
    std::lock_guard lifecycle(lifecycle_);
    if (!thread_.joinable()) return;
    stop_.set();
    // The target goes only after the thread that posts to it has ended, and after every
    // module has let go of it.
    offerTargetToModules(nullptr);
    thread_.join();
    threadId_ = std::thread::id();
    closeWindow();
    running_ = false;
}

void CkvxDeviceMonitor::openWindow()
{
    window_ = platform::createTarget(SCAN_MONITOR_CLASS, SCAN_MONITOR_CLASS);
    if (window_ == nullptr) return;
    // Set before the modules get the target, so that a message one of them sends at once already
    // finds the monitor.
    platform::setTargetUserData(window_, reinterpret_cast<intptr_t>(this));
    offerTargetToModules(window_);
}

void CkvxDeviceMonitor::closeWindow()
{
    if (window_ == nullptr) return;
    platform::destroyTarget(window_);
    window_ = nullptr;
}

ScanHResult CkvxDeviceMonitor::Enumerate(int32_t capacity, ScanBStr* ids, int32_t* pCount, int32_t* flags)
{
    if (capacity < 1 || ids == nullptr || pCount == nullptr) return SCAN_E_INVALIDARG;
    ScannerBridgeState& bridge = scannerBridge();
    std::lock_guard guard(bridge.lock);
    int32_t total = 0;
    for (const ScannerModule& module : bridge.modules) {
        if (total >= capacity) break;
        int32_t remaining = capacity - total;
        ScanBStr* slots = ids + total;
        std::fill(slots, slots + remaining, nullptr);
        // A module that leaves written alone is taken to have used its whole share; slots still
        // NULL are skipped below.
        int32_t written = remaining;
        ScanHResult result = callEntry(module.enumDeviceIds, remaining, slots, &written);
        // Only the ids the module wrote within what it was asked for count, and none of a
        // failed call; whatever else it left in the slots is freed.
        int32_t claimed = result < 0 ? 0 : std::clamp(written, 0, remaining);
        int32_t kept = 0;
        // Gaps are closed on the way. With a capacity of 8, a first module that reports 3 ids and
        // leaves the second NULL keeps 2, in slots 0 and 1; the next module gets 6 slots, from
        // slot 2 on.
        for (int32_t i = 0; i < remaining; ++i) {
            ScanBStr id = std::exchange(slots[i], nullptr);
            if (id == nullptr) continue;
            if (i < claimed)
                slots[kept++] = id;
            else
                ScanBStrFree(id);
        }
        if (flags != nullptr) std::fill(flags + total, flags + total + kept, module.setDeviceStatusHWnd == nullptr ? 1 : 0);
        total += kept;
    }
    *pCount = total;
    return SCAN_S_OK;
}

bool CkvxDeviceMonitor::IsDevicePresent(const wchar_t* id)
{
    Start();
    std::lock_guard guard(lock_);
    for (int32_t i = 0; i < known_.count; ++i)
        if (sameDeviceId(known_.ids[i], id)) return true;
    return false;
}

ScanBStr CkvxDeviceMonitor::GetFirstDeviceId()
{
    Start();
    std::lock_guard guard(lock_);
    return known_.count > 0 ? copyDeviceId(known_.ids[0]).release() : nullptr;
}

int32_t CkvxDeviceMonitor::GetDeviceCount()
{
    std::lock_guard guard(lock_);
    return known_.count;
}

ScanHResult CkvxDeviceMonitor::GetDeviceIds(int32_t capacity, ScanBStr* ids, int32_t* pCount)
{
    if (ids == nullptr || pCount == nullptr) return SCAN_E_INVALIDARG;
    std::lock_guard guard(lock_);
    if (ids == known_.ids.get() || capacity < known_.count) return SCAN_E_INVALIDARG;
    for (int32_t i = 0; i < known_.count; ++i) {
        ids[i] = copyDeviceId(known_.ids[i]).release();
        if (ids[i] == nullptr && known_.ids[i] != nullptr) {
            // The copies made so far are taken back, so after a failure the caller has nothing to
            // free and *pCount is unchanged.
            for (int32_t made = 0; made < i; ++made) ScanBStrFree(ids[made]);
            return SCAN_E_UNEXPECTED;
        }
    }
    *pCount = known_.count;
    return SCAN_S_OK;
}

void CkvxDeviceMonitor::ThreadProc()
{
    while (!stop_.waitFor(pollInterval)) {
        try {
            // Asked outside the monitor's lock: that lock is never held while the
            // bridge's is taken.
            DeviceIdSet current;
            current.enumerate();
            std::vector<ScanBStrPtr> removed, added;
            {
                std::lock_guard guard(lock_);
                // Ids are copied because delivery runs without the lock and the swap gives up the
                // old ones. With A and B known and B and C found, all polled, A is removed and C
                // added.
                for (int32_t i = 0; i < known_.count; ++i)
                    if (known_.polled[i] != 0 && !current.containsPolled(known_.ids[i]))
                        removed.push_back(copyDeviceId(known_.ids[i]));
                for (int32_t i = 0; i < current.count; ++i)
                    if (current.polled[i] != 0 && !known_.containsPolled(current.ids[i]))
                        added.push_back(copyDeviceId(current.ids[i]));
            }
            // A removed device is still in known_ while its callback runs; an added one is in it
            // before its callback, which may therefore open the scanner. The emptied entries still
            // count, so removed does not become empty through this loop.
            for (ScanBStrPtr& id : removed) deliver(SCAN_DEVICE_REMOVED, std::move(id));
            if (!removed.empty() || !added.empty()) {
                std::lock_guard guard(lock_);
                known_.swap(current); // the old ids go with current
            }
            for (ScanBStrPtr& id : added) deliver(SCAN_DEVICE_ADDED, std::move(id));
        } catch (const std::bad_alloc&) {
            // Nothing learnt this pass; the next one tries again.
        }
    }
}

void CkvxDeviceMonitor::deliver(int32_t status, ScanBStrPtr id)
{
    if (scannerBridge().notificationMode.load() != 0) {
        callSystemCallback(status, id.get());
        return;
    }
    // window_ needs no lock here: it is set before the thread starts and cleared after the thread
    // has been joined. When the post fails, the id is freed on return.
    if (window_ != nullptr &&
        platform::postMessage(window_, SCAN_MSG_DEVICE_STATUS, static_cast<uintptr_t>(status),
                              reinterpret_cast<intptr_t>(id.get())))
        id.release(); // the target's procedure frees it
}

// A notifying module's device is not polled, so the monitor learns of it from the
// module's own message: an arrival is known at once (its scanner can be opened from the
// callback), a removal is forgotten.
void CkvxDeviceMonitor::noteNotifiedChange(int32_t status, const wchar_t* id)
{
    std::lock_guard guard(lock_);
    int32_t found = 0;
    while (found < known_.count && !sameDeviceId(known_.ids[found], id)) ++found;
    if (status == SCAN_DEVICE_ADDED && found == known_.count && known_.count < idCapacity) {
        ScanBStrPtr copy = copyDeviceId(id);
        if (copy == nullptr && id != nullptr) return;
        known_.ids[known_.count] = copy.release();
        // Zero keeps ThreadProc from comparing the device, and so from reporting it as removed
        // when a poll does not list it.
        known_.polled[known_.count] = 0;
        ++known_.count;
    } else if (status == SCAN_DEVICE_REMOVED && found < known_.count && known_.polled[found] == 0) {
        ScanBStrFree(known_.ids[found]);
        // Both arrays shift alike, so flags stay with their ids. With the second of three gone,
        // the third moves to index 1 and count drops to 2; its old slot keeps the pointer but lies
        // past count, so the destructor does not free it twice.
        std::move(known_.ids.get() + found + 1, known_.ids.get() + known_.count, known_.ids.get() + found);
        std::move(known_.polled.get() + found + 1, known_.polled.get() + known_.count, known_.polled.get() + found);
        --known_.count;
    }
}

intptr_t CkvxDeviceMonitor::WindowProc(ScanMsgTarget* target, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (message != SCAN_MSG_DEVICE_STATUS) return ScanMsgDefaultProc(target, message, wParam, lParam);
    // Takes over the id, whether a module or deliver sent it, and frees it on return.
    ScanBStrPtr id(reinterpret_cast<ScanBStr>(lParam));
    auto status = static_cast<int32_t>(wParam);
    auto* monitor = reinterpret_cast<CkvxDeviceMonitor*>(platform::targetUserData(target));
    if (monitor != nullptr) monitor->noteNotifiedChange(status, id.get());
    callSystemCallback(status, id.get());
    return 0;
}

bool CkvxDeviceMonitor::RegisterWindowClass()
{
    return platform::registerTargetClass(SCAN_MONITOR_CLASS, WindowProc);
}

bool CkvxDeviceMonitor::UnregisterWindowClass()
{
    return platform::unregisterTargetClass(SCAN_MONITOR_CLASS);
}

} // namespace y::devices
