// Test support for the scanner bridge: a bridge session over a folder of fake scanner
// modules, and the device changes that reach its system callback.
#pragma once

#include "devices/ScannerBridgeInternal.h"
#include "module_folder.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ytest {

using namespace std::chrono_literals;

// The longest a device change may take to reach the callback.
constexpr auto changeDeadline = 2500ms;

// Starts the bridge's initialisation; terminates the bridge when it goes, also when an
// assertion ends the test early.
class ScannerBridgeSession {
public:
    ScannerBridgeSession();
    ~ScannerBridgeSession();
    ScannerBridgeSession(const ScannerBridgeSession&) = delete;
    ScannerBridgeSession& operator=(const ScannerBridgeSession&) = delete;

    // Has the bridge load a module of the folder by its absolute path.
    static void load(const ModuleFolder& folder, const std::string& fileName);
};

// A ModuleFolder with a "Scanmod" folder, and fake scanner modules copied into it.
struct ScannerFolder : ModuleFolder {
    ScannerFolder() : ModuleFolder(true, "Scanmod") {}
    // Copies the built fake module as "<name>.so" and writes its ids file.
    void addScannerModule(const std::string& builtModule, const std::string& name,
                          const std::vector<std::string>& ids = {}) const;
    void writeIds(const std::string& name, const std::vector<std::string>& ids) const;
    // The fake modules' log: "<module name> <event>" a line.
    std::vector<std::string> log() const { return readLines("scanmod.log"); }
    // The lines of one module's log that begin with event.
    std::vector<std::string> logged(const std::string& event) const;
};

// A started bridge over one polled fake module "ScanmodA" that serves ids.
struct BridgeOverOneModule {
    explicit BridgeOverOneModule(const std::vector<std::string>& ids);

    ScannerFolder folder; // outlives the session, which terminates the bridge
    ScannerBridgeSession session;
};

// The device changes that reach the system callback while the object is installed.
class DeviceChanges {
public:
    struct Change {
        int32_t status;
        std::wstring id;
        bool onMonitorThread;
        bool onMonitorTargetThread;
    };

    // Installs the recorder as the system callback; onChange, when given, runs inside
    // the callback after the change is recorded.
    explicit DeviceChanges(std::function<void(const Change&)> onChange = {});
    ~DeviceChanges();
    DeviceChanges(const DeviceChanges&) = delete;
    DeviceChanges& operator=(const DeviceChanges&) = delete;

    // Waits until a change matches, at most changeDeadline; whether one did.
    bool waitFor(int32_t status, const std::wstring& id);
    // How many recorded changes match.
    int count(int32_t status, const std::wstring& id);
    std::vector<Change> all();

private:
    static void record(void* self, int32_t status, ScanBStr id);
    bool matches(int32_t status, const std::wstring& id, const Change& change) const;

    std::function<void(const Change&)> onChange_;
    std::mutex lock_;
    std::condition_variable arrived_;
    std::vector<Change> changes_;
};

std::wstring wide(const std::string& text);

} // namespace ytest
