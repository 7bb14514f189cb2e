// The scanner bridge: modules, open scanners, the system callback and the device monitor.
#include "devices/ScannerBridgeInternal.h"

#include "devices/ScannerBridgeState.h"
#include "devices/ScannerDeviceMonitor.h"

#include <algorithm>
#include <new>

namespace y::devices {

namespace {

// Built before the program's main code runs, in this order, so that the monitor, which
// stops at exit, goes before the state it uses.
ScannerBridgeState bridgeState;
CkvxDeviceMonitor monitor;

// The open scanner with that object, under the bridge's lock; NULL when none.
ScannerRef openScannerOf(ScannerImpl* impl)
{
    for (const ScannerRef& scanner : bridgeState.scanners)
        if (scanner->impl == impl) return scanner;
    return nullptr;
}

// The open scanner of a device, under the bridge's lock.
ScannerRef openScannerOfDevice(const wchar_t* id)
{
    for (const ScannerRef& scanner : bridgeState.scanners) {
        ScanBStr reported = nullptr;
        bool same = scanner->impl->Ops->GetDeviceId(scanner->impl, &reported) >= 0 && sameDeviceId(reported, id);
        ScanBStrFree(reported);
        if (same) return scanner;
    }
    return nullptr;
}

// A new scanner object from the first module in load order that serves the device,
// under the bridge's lock.
ScanHResult createScanner(ScanBStr id, ScannerImpl** impl)
{
    for (const ScannerModule& module : bridgeState.modules) {
        // A module that refuses the id passes the device on to the next. The first to accept it
        // settles the matter: when its createScannerImpl fails, that result is returned and later
        // modules are not asked.
        if (callEntry(module.checkId, id) < 0) continue;
        ScanHResult result = callEntry(module.createScannerImpl, impl);
        if (result < 0) return result;
        // Success without an object counts as a failure, so a caller that gets SCAN_S_OK may use
        // *impl without a check.
        return *impl != nullptr ? SCAN_S_OK : SCAN_E_UNEXPECTED;
    }
    return SCAN_E_UNEXPECTED;
}

// The open scanner with that handle; NULL stands for the default scanner, which is
// opened first when openDefault allows it.
ScannerRef findScanner(ScannerImpl* handle, bool openDefault)
{
    {
        std::lock_guard guard(bridgeState.lock);
        if (handle != nullptr) return openScannerOf(handle);
        if (bridgeState.defaultScanner != nullptr) return openScannerOf(bridgeState.defaultScanner);
    }
    // The lock is given up before the opening. ScannerBridgeOpenScanner may start the monitor,
    // which takes lifecycle_ and then this lock; holding this lock on the way in would turn that
    // order round and could block against a Start or Stop on another thread.
    if (!openDefault) return nullptr;
    ScannerImpl* opened = nullptr;
    if (ScannerBridgeOpenScanner(nullptr, &opened) < 0) return nullptr;
    std::lock_guard guard(bridgeState.lock);
    bridgeState.defaultScanner = opened;
    return openScannerOf(opened);
}

// Takes no lock around the operation itself. The local reference keeps the object alive until the
// operation returns, even when another thread releases the scanner meanwhile.
template <typename Operation>
ScanHResult withScanner(ScannerImpl* handle, Operation operation)
{
    ScannerRef scanner = findScanner(handle, true);
    if (scanner == nullptr) return SCAN_E_HANDLE;
    return operation(scanner->impl);
}

std::vector<ScannerRef> openScanners()
{
    std::lock_guard guard(bridgeState.lock);
    return bridgeState.scanners;
}

} // namespace

ScannerBridgeState& scannerBridge()
{
    return bridgeState;
}

CkvxDeviceMonitor& deviceMonitor()
{
    return monitor;
}

void callSystemCallback(int32_t status, ScanBStr id)
{
    std::lock_guard guard(bridgeState.lock);
    if (bridgeState.callback != nullptr) bridgeState.callback(bridgeState.callbackParameter, status, id);
}

} // namespace y::devices

using namespace y::devices;

extern "C" {

ScanHResult ScannerBridgeStartInitialization(void)
{
    CkvxDeviceMonitor::RegisterWindowClass();
    ScannerBridgeRegisterCallWindow();
    return SCAN_S_OK;
}

ScanHResult ScannerBridgeLoadModule(const YWChar* modulePath)
{
    ScannerModule module;
    if (ScannerModuleLoad(modulePath, &module) < 0) return SCAN_S_OK;
    if (callEntry(module.init) < 0) {
        ScannerModuleClose(&module);
        return SCAN_S_OK;
    }
    // The module joins the list only after its init succeeded, so the functions that walk the list
    // under this lock meet no module that is not ready.
    std::lock_guard guard(bridgeState.lock);
    try {
        bridgeState.modules.push_back(std::move(module));
    } catch (const std::bad_alloc&) {
        // A push_back that runs out of memory throws before it moves from its argument, so module
        // is still whole here and can be ended and closed.
        callEntry(module.terminate);
        ScannerModuleClose(&module);
    }
    return SCAN_S_OK;
}

ScanHResult ScannerBridgeFinishInitialization(void)
{
    // Start offers the monitor's target to the modules in the list at that moment, so modules are
    // loaded before this call. Devices already plugged in become the first known list and bring no
    // added callback.
    return monitor.Start();
}

ScanHResult ScannerBridgeGetDeviceCount(int32_t* pCount)
{
    if (pCount == nullptr) return SCAN_E_INVALIDARG;
    *pCount = monitor.GetDeviceCount();
    return SCAN_S_OK;
}

ScanHResult ScannerBridgeEnumerateDeviceIds(int32_t capacity, ScanBStr* ids, int32_t* pCount)
{
    return monitor.GetDeviceIds(capacity, ids, pCount);
}

ScanHResult ScannerBridgeSetSystemCallback(void* parameter, ScannerBridgeSystemCallback callback)
{
    std::lock_guard guard(bridgeState.lock);
    bridgeState.callback = callback;
    bridgeState.callbackParameter = callback != nullptr ? parameter : nullptr;
    return SCAN_S_OK;
}

ScanHResult ScannerBridgeOpenScanner(const YWChar* id, ScannerImpl** pHandle)
{
    if (pHandle == nullptr) return SCAN_E_INVALIDARG;
    *pHandle = nullptr;
    // The monitor is asked before the bridge's lock is taken: starting it takes that lock.
    ScanBStrPtr wanted(id == nullptr || id[0] == L'\0' ? monitor.GetFirstDeviceId() : ScanBStrAlloc(id));
    if (wanted == nullptr) return id == nullptr || id[0] == L'\0' ? SCAN_E_NO_DEVICE : SCAN_E_UNEXPECTED;
    if (!monitor.IsDevicePresent(wanted.get())) return SCAN_E_DEVICE_NOT_PRESENT;

    // Held from the search to the push_back, so two threads cannot both open the same device.
    // Opens are not counted: a second one gets the same handle, and a single
    // ScannerBridgeReleaseScanner closes it for both.
    std::lock_guard guard(bridgeState.lock);
    if (ScannerRef open = openScannerOfDevice(wanted.get())) {
        *pHandle = open->impl;
        return SCAN_S_OK;
    }
    ScannerImpl* impl = nullptr;
    ScanHResult result = createScanner(wanted.get(), &impl);
    if (result < 0) return result;
    ScannerRef scanner;
    try {
        scanner = std::make_shared<OpenScanner>(impl);
    } catch (const std::bad_alloc&) {
        impl->Ops->Destroy(impl, 1);
        return SCAN_E_UNEXPECTED;
    }
    result = impl->Ops->OpenDevice(impl, wanted.get());
    if (result < 0) return result; // the scanner goes with its reference
    try {
        bridgeState.scanners.push_back(scanner);
    } catch (const std::bad_alloc&) {
        return SCAN_E_UNEXPECTED;
    }
    *pHandle = impl;
    // The new scanner is in the list by now and gets the mode as well. A mode 0 set earlier is
    // gone after this, for the bridge too. The lock held here is taken again inside, which a
    // recursive mutex allows.
    ScannerBridgeSetValue(1);
    return SCAN_S_OK;
}

ScannerImpl* ScannerBridgeFindScanner(ScannerImpl* handle)
{
    ScannerRef scanner = findScanner(handle, true);
    // The reference ends here, so the plain pointer holds only while the scanner stays open.
    return scanner != nullptr ? scanner->impl : nullptr;
}

ScanHResult ScannerBridgeStartCapturingEx(ScannerImpl* handle, int32_t flag)
{
    return withScanner(handle, [flag](ScannerImpl* impl) { return impl->Ops->StartCapturingEx(impl, flag); });
}

ScanHResult ScannerBridgeStartCapturing(ScannerImpl* handle)
{
    return withScanner(handle, [](ScannerImpl* impl) { return impl->Ops->StartCapturing(impl); });
}

ScanHResult ScannerBridgeStopCapturing(ScannerImpl* handle)
{
    return withScanner(handle, [](ScannerImpl* impl) { return impl->Ops->StopCapturing(impl); });
}

ScanHResult ScannerBridgeSetCallbacks(ScannerImpl* handle, void* owner, ScanImageProc image, ScanCodeProc progress,
                                      ScanCodeProc status)
{
    return withScanner(handle, [&](ScannerImpl* impl) {
        return impl->Ops->SetCallbacks(impl, owner, image, progress, status);
    });
}

ScanHResult ScannerBridgeSetValue(int32_t value)
{
    bridgeState.notificationMode = value;
    for (const ScannerRef& scanner : openScanners()) scanner->impl->Ops->SetNotificationMode(scanner->impl, value);
    return SCAN_S_OK;
}

ScanHResult ScannerBridgeReleaseScanner(ScannerImpl* handle)
{
    ScannerRef scanner;
    {
        std::lock_guard guard(bridgeState.lock);
        // Unlike the other operations, this one does not open a default scanner: with a NULL
        // handle and no default, the search is for NULL, which no open scanner has, and the result
        // is SCAN_E_HANDLE.
        scanner = openScannerOf(handle != nullptr ? handle : bridgeState.defaultScanner);
        if (scanner == nullptr) return SCAN_E_HANDLE;
        std::erase(bridgeState.scanners, scanner);
        if (bridgeState.defaultScanner == scanner->impl) bridgeState.defaultScanner = nullptr;
    }
    // The scanner is off the list by now, so no new call finds it, and the module's stop runs
    // without keeping other threads waiting for the bridge's lock.
    scanner->impl->Ops->StopCapturing(scanner->impl);
    return SCAN_S_OK; // destroyed with the last reference, here unless in use elsewhere
}

ScanHResult ScannerBridgeTerminate(void)
{
    // Called without the bridge's lock: Stop waits for the monitor thread, whose current pass may
    // need that lock to ask the modules or to run the callback. Once Stop is back, that thread no
    // longer walks the module list.
    monitor.Stop();
    std::vector<ScannerRef> scanners;
    std::vector<ScannerModule> modules;
    {
        std::lock_guard guard(bridgeState.lock);
        scanners.swap(bridgeState.scanners);
        bridgeState.defaultScanner = nullptr;
    }
    scanners.clear(); // every scanner object goes before any module
    {
        std::lock_guard guard(bridgeState.lock);
        modules.swap(bridgeState.modules);
    }
    for (ScannerModule& module : modules) {
        callEntry(module.terminate);
        ScannerModuleClose(&module);
    }
    CkvxDeviceMonitor::UnregisterWindowClass();
    platform::unregisterTargetClass(SCAN_CALL_WINDOW_CLASS);
    return SCAN_S_OK;
}

} // extern "C"
