// The fake scanner modules of the tests. Each serves the device ids of its ids file and
// logs the host's calls (fake_scanner_files.h); its scanner objects are in
// fake_scanner.h. _CheckID accepts the ids of the file in any letter case, but none
// that begins with "unserved".
//
// Builds of this file (tests/devices/CMakeLists.txt):
//   ScanmodPolled       no _SetDeviceStatusHWnd: the device monitor polls it
//   ScanmodNotifying    with _SetDeviceStatusHWnd: while it holds the monitor target it
//                       watches its ids file itself and posts every change there
//                       (FAKE_NOTIFYING)
//   ScanmodNoErrDescr   lacks _GetErrDescr (FAKE_WITHOUT_ERR_DESCR)
//   ScanmodInitFails    _Init fails (FAKE_INIT_FAILS)
#include "devices/ScannerModule.h"

#include "fake_scanner.h"
#include "fake_scanner_files.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

bool serves(const std::wstring& id)
{
    if (id.rfind(L"unserved", 0) == 0) return false;
    const std::vector<std::wstring> ids = fake::readDeviceList().ids;
    return std::any_of(ids.begin(), ids.end(), [&](const std::wstring& own) { return fake::sameIdIgnoringCase(own, id); });
}

#ifdef FAKE_NOTIFYING
// Posts every change of the ids file to the monitor target, from the moment it was given.
class Watcher {
public:
    void start(ScanMsgTarget* target)
    {
        stop();
        target_ = target;
        stopping_ = false;
        thread_ = std::thread(&Watcher::run, this, fake::readDeviceList().ids);
    }

    void stop()
    {
        {
            std::lock_guard guard(lock_);
            stopping_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

private:
    void run(std::vector<std::wstring> known)
    {
        std::unique_lock guard(lock_);
        while (!changed_.wait_for(guard, std::chrono::milliseconds(20), [this] { return stopping_; })) {
            std::vector<std::wstring> current = fake::readDeviceList().ids;
            for (const std::wstring& id : known)
                if (std::find(current.begin(), current.end(), id) == current.end()) post(SCAN_DEVICE_REMOVED, id);
            for (const std::wstring& id : current)
                if (std::find(known.begin(), known.end(), id) == known.end()) post(SCAN_DEVICE_ADDED, id);
            known = std::move(current);
        }
    }

    void post(int32_t status, const std::wstring& id)
    {
        ScanBStr copy = ScanBStrAlloc(id.c_str());
        if (target_->Ops->Post(target_, SCAN_MSG_DEVICE_STATUS, static_cast<uintptr_t>(status),
                               reinterpret_cast<intptr_t>(copy)) == 0)
            ScanBStrFree(copy);
    }

    ScanMsgTarget* target_ = nullptr;
    std::mutex lock_;
    std::condition_variable changed_;
    bool stopping_ = false;
    std::thread thread_;
};

Watcher watcher;
#endif

} // namespace

extern "C" {

ScanHResult _Init(void)
{
    return fake::guarded([] {
        fake::logEvent("init");
#ifdef FAKE_INIT_FAILS
        return SCAN_E_UNEXPECTED;
#else
        return SCAN_S_OK;
#endif
    });
}

ScanHResult _Terminate(void)
{
    return fake::guarded([] {
#ifdef FAKE_NOTIFYING
        watcher.stop();
#endif
        fake::logEvent("terminate");
        return SCAN_S_OK;
    });
}

ScanHResult _CheckID(ScanBStr id)
{
    return fake::guarded([&] { return serves(id != nullptr ? id : L"") ? SCAN_S_OK : SCAN_E_UNEXPECTED; });
}

ScanHResult _CreateScannerImpl(ScannerImpl** ppScanner)
{
    return fake::guarded([&] {
        *ppScanner = fake::createScanner();
        fake::logEvent(*ppScanner != nullptr ? "create" : "create failed");
        return *ppScanner != nullptr ? SCAN_S_OK : SCAN_E_UNEXPECTED;
    });
}

ScanHResult _GetDeviceCount(int32_t* pCount)
{
    return fake::guarded([&] {
        *pCount = static_cast<int32_t>(fake::readDeviceList().ids.size());
        return SCAN_S_OK;
    });
}

ScanHResult _EnumDeviceIDs(int32_t capacity, ScanBStr* ids, int32_t* pCount)
{
    return fake::guarded([&] {
        fake::DeviceList list = fake::readDeviceList();
        int32_t written = std::min(capacity, static_cast<int32_t>(list.ids.size()));
        for (int32_t i = 0; i < written; ++i) ids[i] = ScanBStrAlloc(list.ids[static_cast<size_t>(i)].c_str());
        *pCount = written + list.extraClaim;
        return list.enumerationFails ? SCAN_E_UNEXPECTED : SCAN_S_OK;
    });
}

#ifdef FAKE_NOTIFYING
ScanHResult _SetDeviceStatusHWnd(ScanMsgTarget* target)
{
    return fake::guarded([&] {
        if (target != nullptr)
            watcher.start(target);
        else
            watcher.stop();
        fake::logEvent(target != nullptr ? "target given" : "target taken back");
        return SCAN_S_OK;
    });
}
#endif

#ifndef FAKE_WITHOUT_ERR_DESCR
ScanHResult _GetErrDescr(ScanHResult, ScanBStr* pDescription)
{
    *pDescription = ScanBStrAlloc(L"fake scanner failure");
    return *pDescription != nullptr ? SCAN_S_OK : SCAN_E_UNEXPECTED;
}
#endif

} // extern "C"
