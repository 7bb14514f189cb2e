/*
 * Runs the scanner bridge for a test and records the device changes it reports. A session starts
 * initialisation, modules are loaded, and the caller finishes initialisation, as
 * BridgeOverOneModule does. DeviceChanges installs itself as the one system callback; record
 * appends under lock_ and wakes waitFor, while count and all read the same list from the test's
 * thread.
 */
#include "scanner_bridge_support.h"

#include "devices/ScannerBridgeState.h"
#include "devices/ScannerDeviceMonitor.h"
#include "platform/msgtarget.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ytest {

ScannerBridgeSession::ScannerBridgeSession()
{
    EXPECT_EQ(ScannerBridgeStartInitialization(), 0);
}

ScannerBridgeSession::~ScannerBridgeSession()
{
    // The callback goes first, so that termination has no recorder left to report to.
    ScannerBridgeSetSystemCallback(nullptr, nullptr);
    EXPECT_EQ(ScannerBridgeTerminate(), 0);
}

void ScannerBridgeSession::load(const ModuleFolder& folder, const std::string& fileName)
{
    EXPECT_EQ(ScannerBridgeLoadModule(wide(folder.modules() + "/" + fileName).c_str()), 0) << fileName;
}

void ScannerFolder::addScannerModule(const std::string& builtModule, const std::string& name,
                                     const std::vector<std::string>& ids) const
{
    addModule(builtModule, name + ".so");
    writeIds(name, ids);
}

void ScannerFolder::writeIds(const std::string& name, const std::vector<std::string>& ids) const
{
    writeLines(name + ".ids", ids);
}

std::vector<std::string> ScannerFolder::logged(const std::string& event) const
{
    std::vector<std::string> lines = log();
    // The predicate picks the lines to drop. The module name is not compared, so lines of every
    // module stay, and event is a prefix: "open" also keeps "ScanmodA opened".
    std::erase_if(lines, [&](const std::string& line) {
        size_t space = line.find(' ');
        return space == std::string::npos || line.compare(space + 1, event.size(), event) != 0;
    });
    return lines;
}

BridgeOverOneModule::BridgeOverOneModule(const std::vector<std::string>& ids)
{
    // The module and its ids file must be in place before the bridge loads it, and loading comes
    // before initialisation is finished.
    folder.addScannerModule("ScanmodPolled", "ScanmodA", ids);
    ScannerBridgeSession::load(folder, "ScanmodA.so");
    EXPECT_EQ(ScannerBridgeFinishInitialization(), 0);
}

DeviceChanges::DeviceChanges(std::function<void(const Change&)> onChange) : onChange_(std::move(onChange))
{
    // Installed in the body, when the lock, the list and onChange_ are all constructed, since a
    // change may arrive from another thread at once.
    EXPECT_EQ(ScannerBridgeSetSystemCallback(this, record), 0);
}

DeviceChanges::~DeviceChanges()
{
    ScannerBridgeSetSystemCallback(nullptr, nullptr);
}

void DeviceChanges::record(void* self, int32_t status, ScanBStr id)
{
    auto* changes = static_cast<DeviceChanges*>(self);
    y::devices::CkvxDeviceMonitor& monitor = y::devices::deviceMonitor();
    // The thread checks are made here because they only mean something on the thread that runs the
    // callback.
    Change change{status, id != nullptr ? id : L"", monitor.threadId() == std::this_thread::get_id(),
                  platform::onTargetThread(monitor.window())};
    {
        std::lock_guard guard(changes->lock_);
        changes->changes_.push_back(change);
    }
    changes->arrived_.notify_all();
    // Called without lock_ held, so onChange may itself use count, all or waitFor on this object.
    if (changes->onChange_) changes->onChange_(change);
}

bool DeviceChanges::matches(int32_t status, const std::wstring& id, const Change& change) const
{
    return change.status == status && change.id == id;
}

bool DeviceChanges::waitFor(int32_t status, const std::wstring& id)
{
    std::unique_lock guard(lock_);
    // The predicate searches the whole list before sleeping, so a change that came before the call
    // counts too. Matches are not consumed: a second wait for the same change returns at once, and
    // count tells repeats apart.
    return arrived_.wait_for(guard, changeDeadline, [&] {
        return std::any_of(changes_.begin(), changes_.end(),
                           [&](const Change& change) { return matches(status, id, change); });
    });
}

int DeviceChanges::count(int32_t status, const std::wstring& id)
{
    std::lock_guard guard(lock_);
    return static_cast<int>(std::count_if(changes_.begin(), changes_.end(),
                                           [&](const Change& change) { return matches(status, id, change); }));
}

std::vector<DeviceChanges::Change> DeviceChanges::all()
{
    std::lock_guard guard(lock_);
    return changes_;
}

std::wstring wide(const std::string& text)
{
    // Each char becomes one wchar_t with no decoding, so the text should be ASCII.
    return std::wstring(text.begin(), text.end());
}

} // namespace ytest
