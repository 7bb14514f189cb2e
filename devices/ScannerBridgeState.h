// The scanner bridge's module-level state, shared by the bridge's functions, its device
// monitor and its tests.
#pragma once

#include "devices/ScannerBridgeInternal.h"
#include "devices/ScannerModuleRecord.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace y::devices {

class CkvxDeviceMonitor;

// One open scanner object. It is destroyed when its last reference goes, so that a
// release on one thread waits for no lock while an operation on another still uses it.
class OpenScanner {
public:
    explicit OpenScanner(ScannerImpl* impl) : impl(impl) {}
    ~OpenScanner() { impl->Ops->Destroy(impl, 1); }
    OpenScanner(const OpenScanner&) = delete;
    OpenScanner& operator=(const OpenScanner&) = delete;

    ScannerImpl* const impl;
};
using ScannerRef = std::shared_ptr<OpenScanner>;

struct ScannerBridgeState {
    // Guards everything below but the mode; recursive, as the system callback runs under
    // it and may call the bridge again.
    std::recursive_mutex lock;
    std::vector<ScannerModule> modules; // in load order
    std::vector<ScannerRef> scanners;
    ScannerImpl* defaultScanner = nullptr;
    ScannerBridgeSystemCallback callback = nullptr;
    void* callbackParameter = nullptr;
    std::atomic<int32_t> notificationMode{1};
};

ScannerBridgeState& scannerBridge();
CkvxDeviceMonitor& deviceMonitor();

// Calls the system callback, when one is set, under the bridge's lock.
void callSystemCallback(int32_t status, ScanBStr id);

} // namespace y::devices
