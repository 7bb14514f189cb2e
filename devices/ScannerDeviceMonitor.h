// The device monitor of the scanner bridge: the devices that the scanner modules serve,
// kept current by a thread that asks the polled modules every second, and the target
// to which notifying modules post their own device changes.
#pragma once

#include "devices/ScannerIds.h"
#include "devices/ScannerModule.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace y::devices {

class CkvxDeviceMonitor {
public:
    static constexpr int32_t idCapacity = 256;
    static constexpr std::chrono::milliseconds pollInterval{1000};

    // Starts nothing.
    CkvxDeviceMonitor();
    // Stops the monitor.
    virtual ~CkvxDeviceMonitor();
    CkvxDeviceMonitor(const CkvxDeviceMonitor&) = delete;
    CkvxDeviceMonitor& operator=(const CkvxDeviceMonitor&) = delete;

    // Unless it runs: creates the monitor target and offers it to the modules, learns
    // the devices of every module and starts the thread. SCAN_E_UNEXPECTED when the
    // thread cannot start.
    ScanHResult Start();
    // When it runs: takes the target back from the modules, ends the thread, then
    // destroys the target (which runs the notifications posted to it so far).
    void Stop();

    // Asks the modules in load order, while capacity remains, for at most the remaining
    // capacity of ids, written after those already collected; a module that fails adds
    // nothing for this call, and of one that claims more than it was asked for only the
    // ids it wrote within what it was asked for count. flags (may be NULL) receives 1 for each id of a module that
    // must be polled, else 0. SCAN_E_INVALIDARG for a capacity below 1 or NULL ids or
    // count.
    static ScanHResult Enumerate(int32_t capacity, ScanBStr* ids, int32_t* pCount, int32_t* flags);

    // Start, then whether the id is known.
    bool IsDevicePresent(const wchar_t* id);
    // Start, then a copy of the first known id, or NULL.
    ScanBStr GetFirstDeviceId();
    int32_t GetDeviceCount();
    // Copies of the known ids; see ScannerBridgeEnumerateDeviceIds.
    ScanHResult GetDeviceIds(int32_t capacity, ScanBStr* ids, int32_t* pCount);

    // The monitor target's procedure: a device change goes to the system callback.
    static intptr_t WindowProc(ScanMsgTarget* target, uint32_t message, uintptr_t wParam, intptr_t lParam);
    static bool RegisterWindowClass();
    static bool UnregisterWindowClass();

    // What tests look at while it runs: its thread and its target.
    std::thread::id threadId() const { return threadId_.load(); }
    ScanMsgTarget* window() const { return window_; }

private:
    // Known or newly enumerated ids, each with its polled flag; frees its ids.
    struct DeviceIdSet {
        DeviceIdSet();
        ~DeviceIdSet();
        DeviceIdSet(const DeviceIdSet&) = delete;
        DeviceIdSet& operator=(const DeviceIdSet&) = delete;
        void swap(DeviceIdSet& other) noexcept;
        bool containsPolled(const wchar_t* id) const;
        void enumerate();

        std::unique_ptr<ScanBStr[]> ids;
        std::unique_ptr<int32_t[]> polled;
        int32_t count = 0;
    };

    // A manual-reset event.
    class StopEvent {
    public:
        void set();
        void reset();
        // True when set within the timeout.
        bool waitFor(std::chrono::milliseconds timeout);

    private:
        std::mutex lock_;
        std::condition_variable changed_;
        bool set_ = false;
    };

    void ThreadProc();
    void deliver(int32_t status, ScanBStrPtr id);
    void noteNotifiedChange(int32_t status, const wchar_t* id);
    void openWindow();
    void closeWindow();

    std::thread thread_;
    std::atomic<std::thread::id> threadId_{};
    StopEvent stop_;
    ScanMsgTarget* window_ = nullptr;
    DeviceIdSet known_;
    std::mutex lock_;          // guards known_
    std::mutex lifecycle_;     // one Start or Stop at a time
    std::atomic<bool> running_{false}; // from a started thread until Stop is done
};

} // namespace y::devices
