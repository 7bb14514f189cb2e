// Listing, loading and unloading device modules.
#include "devices/DeviceModuleInternal.h"

#include "core/YCheck.h"
#include "core/YErrors.h"
#include "core/YMemory.h"
#include "core/YStrings.h"
#include "platform/module.h"
#include "platform/paths.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr const char* moduleExtension = ".so";
constexpr size_t moduleExtensionLength = 3;
// Attempts at making the saved working directory current again after a load.
constexpr int restoreAttempts = 3;

using DeviceModuleInitializeProc = YResult (*)(YList* pDevices, DeviceCreateProc createDevice);
using DeviceModuleUninitializeProc = YResult (*)();

std::string programDirectoryOverride;

struct MemFree {
    void operator()(void* block) const { YMemFree(block); }
};

template <typename T>
using MemBlock = std::unique_ptr<T, MemFree>;

// A wide text as UTF-8 (file names are bytes, UTF-8 by convention).
YResult utf8Of(const YWChar* text, std::string* utf8)
{
    char* converted = nullptr;
    Y_RETURN_IF_FAILED(YStringWToUtf8Dup(text, &converted));
    // Takes ownership before the copy into the string, which may throw, so the converted text is
    // freed on every way out.
    MemBlock<char> owner(converted);
    *utf8 = converted != nullptr ? converted : "";
    return Y_OK;
}

// Records message with the failing call's name; the reason, when there is one, is kept
// as the inner record.
YResult recordFailure(const YWChar* message, const YWChar* externalCall, const std::string& reason = {})
{
    // The reason is recorded first and the message second, with keepInner telling the second call
    // to keep the first as its inner record. When there is no reason, or it cannot be converted,
    // keepInner stays false, so an unrelated older error is not attached to this message.
    YBool keepInner = Y_FALSE;
    if (!reason.empty()) {
        YWChar* wideReason = nullptr;
        if (YStringUtf8ToWDup(reason.c_str(), &wideReason) >= 0) {
            YErrorSetStrings(Y_ERROR_FAILED, wideReason, nullptr, externalCall, 0, 0, Y_FALSE);
            keepInner = Y_TRUE;
        }
        YMemFree(wideReason);
    }
    YErrorSetStrings(Y_ERROR_FAILED, message, nullptr, externalCall, 0, 0, keepInner);
    return Y_ERROR_FAILED;
}

YResult programDirectory(std::string* directory)
{
    if (!programDirectoryOverride.empty()) {
        *directory = programDirectoryOverride;
        return Y_OK;
    }
    std::string program;
    if (int error = platform::programPath(&program)) return y::raiseErrno(error, "readlink");
    *directory = platform::directoryOf(program);
    return Y_OK;
}

// The module name of a file of the listing, or empty when the file is no module of
// the prefix: the prefix, at least one more character, then the extension.
std::string moduleNameOf(const std::string& fileName, const std::string& prefix)
{
    // The size check also keeps the later offsets in range. With prefix "Vidmod" (6 characters),
    // "Vidmod.so" has 9 and is refused, since 9 <= 6 + 3. "VidmodX.so" has 10, its stem ends at 7
    // and the result is "VidmodX".
    if (fileName.size() <= prefix.size() + moduleExtensionLength) return {};
    if (fileName.compare(0, prefix.size(), prefix) != 0) return {};
    size_t stem = fileName.size() - moduleExtensionLength;
    if (fileName.compare(stem, moduleExtensionLength, moduleExtension) != 0) return {};
    return fileName.substr(0, stem);
}

// Turns the text from whyNotRunnable into an error record. An empty text is the only sign of
// success, so each refusal there has to return some words.
bool mayRunFrom(const std::string& path, bool mustBeFile)
{
    const YWChar* externalCall = nullptr;
    std::string reason = y::devices::whyNotRunnable(path, mustBeFile, &externalCall);
    if (reason.empty()) return true;
    recordFailure(L"Failed to load module", externalCall, reason);
    return false;
}

// The devices that the factory makes while one module initialises.
struct CreationLog {
    std::vector<HYObject> created;
};

// Links noteCreatedDevice, which the factories call without any context argument, to the
// InitializeRun in progress. It is one plain global, so only one module may be initialising at a
// time; null means that created devices are not tracked.
CreationLog* activeLog = nullptr;

// Runs Initialize with a creation log. Afterwards every device the module made but did
// not append is freed; with a failed Initialize (or keep false) every device it made
// is freed and every handle it appended is taken off the list.
class InitializeRun {
public:
    // Remembers the list's length, so that settle can tell this module's handles from those of
    // modules loaded earlier. activeLog points at a member of this object, which is why copying is
    // deleted.
    InitializeRun(YList* devices) : devices_(devices), countBefore_(devices->Count) { activeLog = &log_; }
    InitializeRun(const InitializeRun&) = delete;
    InitializeRun& operator=(const InitializeRun&) = delete;
    ~InitializeRun() { activeLog = nullptr; }

    YResult run(DeviceModuleInitializeProc initialize, DeviceCreateProc createDevice)
    {
        return initialize(devices_, createDevice);
    }

    // Example: the list held 2 devices, the module made A, B and C and appended A and C, so Count
    // is 4. The search covers items 2 and 3 and misses B. With keep true only B is freed; with
    // keep false all three are freed and Count returns to 2. The module must still be loaded when
    // this runs, because it frees devices the module made.
    void settle(bool keep)
    {
        activeLog = nullptr;
        // A module gets the raw list and could also shorten it. The larger of the two counts then
        // gives an empty search range instead of one whose end lies before its start.
        YInt32 appendedEnd = std::max(devices_->Count, countBefore_);
        auto* items = static_cast<HYObject*>(devices_->Items);
        for (HYObject device : log_.created) {
            bool appended = std::find(items + countBefore_, items + appendedEnd, device) != items + appendedEnd;
            if (!keep || !appended) y::devices::destroyDevice(device);
        }
        // The smaller count is used so that taking handles off can never lengthen a list that the
        // module has shortened.
        if (!keep) devices_->Count = std::min(devices_->Count, countBefore_);
        log_.created.clear();
    }

private:
    CreationLog log_;
    YList* devices_;
    YInt32 countBefore_;
};

// Loads one module from the working directory's folder and initialises it.
void loadAndInitialize(const std::string& directory, const YWChar* moduleName, YList* pDrivers, YList* pDevices,
                       DeviceCreateProc createDevice)
{
    // Returns nothing: each failure goes into the error record, and the caller carries on. An
    // empty name is refused as well, since it would give a path that ends in "/.so".
    std::string name;
    if (utf8Of(moduleName, &name) < 0 || name.empty()) {
        recordFailure(L"Failed to make module path", nullptr);
        return;
    }
    std::string path = directory + "/" + name + moduleExtension;
    // The folder is checked as well as the file, because whoever may write to the folder can
    // replace the file in it. Both checks come before moduleOpen, since opening a library already
    // runs its static initialisers.
    if (!mayRunFrom(directory, false) || !mayRunFrom(path, true)) return;

    std::string reason;
    platform::Module* module = platform::moduleOpen(path.c_str(), &reason);
    if (module == nullptr) {
        recordFailure(L"Failed to load module", L"dlopen", reason);
        return;
    }
    auto initialize = reinterpret_cast<DeviceModuleInitializeProc>(platform::moduleSymbol(module, "Initialize"));
    auto uninitialize = reinterpret_cast<DeviceModuleUninitializeProc>(platform::moduleSymbol(module, "Uninitialize"));
    // Both exports are required before any module code is called through them, so the later
    // failure path can call uninitialize without a check. The message names Initialize when both
    // are absent.
    if (initialize == nullptr || uninitialize == nullptr) {
        platform::moduleClose(module);
        recordFailure(L"Failed to initialize module", L"dlsym",
                      path + " does not export " + (initialize == nullptr ? "Initialize" : "Uninitialize"));
        return;
    }

    InitializeRun run(pDevices);
    // When Initialize fails, its devices are freed while the module's code is still loaded, and
    // only then is the module closed. Uninitialize is not called here, as the module never
    // finished initialising. The failure is recorded last, after the cleanup.
    if (run.run(initialize, createDevice) < 0) {
        run.settle(false);
        platform::moduleClose(module);
        recordFailure(L"Failed to initialize module", nullptr);
        return;
    }
    if (Y_LIST_ADD(*pDrivers, platform::Module*, &module) < 0) {
        // Not kept: the module and its devices go, the list's failure stays recorded.
        run.settle(false);
        uninitialize();
        platform::moduleClose(module);
        return;
    }
    // The handle is now in pDrivers, so the module stays loaded until DeviceModuleUnload. This
    // call only frees devices that were made but never appended.
    run.settle(true);
}

void restoreDirectory(const std::string& saved)
{
    // Each failed attempt is recorded. After the last one the function simply returns, and the
    // process stays in the modules folder.
    for (int attempt = 0; attempt < restoreAttempts; ++attempt) {
        int error = platform::changeDirectory(saved.c_str());
        if (error == 0) return;
        y::raiseErrno(error, "chdir");
    }
}

} // namespace

namespace y::devices {

// The prefix serves as the folder name here and as the start of the file names in moduleNameOf, so
// one string decides both where modules are sought and which files count.
YResult modulesDirectory(const YWChar* prefix, std::string* directory)
{
    std::string base, name;
    Y_RETURN_IF_FAILED(programDirectory(&base));
    if (utf8Of(prefix, &name) < 0) return recordFailure(L"Failed to append modules path", nullptr);
    *directory = base + "/" + name;
    return Y_OK;
}

YResult inModulesDirectory(const YWChar* prefix, bool missingIsEmpty,
                           const std::function<void(const std::string& directory)>& body)
{
    std::string saved, directory;
    // The current directory is read before anything changes, so if it cannot be read the function
    // fails without having moved. The working directory belongs to the whole process, so other
    // threads see the change while body runs.
    if (int error = platform::currentDirectory(&saved)) return y::raiseErrno(error, "getcwd");
    Y_RETURN_IF_FAILED(modulesDirectory(prefix, &directory));
    if (int error = platform::changeDirectory(directory.c_str())) {
        // Only a missing folder, or a path component that is no directory, counts as empty. Other
        // errors, such as denied access, are reported even when missingIsEmpty is true.
        if (missingIsEmpty && (error == ENOENT || error == ENOTDIR)) return Y_OK;
        return recordFailure(L"Failed to change path to modules directory", L"chdir",
                             directory + ": " + std::strerror(error));
    }
    body(directory);
    restoreDirectory(saved);
    return Y_OK;
}

std::string whyNotRunnable(const std::string& path, bool mustBeFile, const YWChar** externalCall)
{
    *externalCall = nullptr;
    bool writable = false, isRegularFile = false;
    if (int error = platform::writableByOthers(path.c_str(), &writable, &isRegularFile)) {
        *externalCall = L"stat";
        return path + ": " + std::strerror(error);
    }
    if (writable) return path + " may be written by other users";
    if (mustBeFile && !isRegularFile) return path + " is not a file";
    return {};
}

YResult noteCreatedDevice(HYObject device)
{
    // Outside a module's initialisation there is nothing to track, and whoever asked for the
    // device is responsible for it.
    if (activeLog == nullptr) return Y_OK;
    // An allocation failure becomes an error code here, so that no exception travels back through
    // the factory into the module's Initialize.
    try {
        activeLog->created.push_back(device);
    } catch (const std::bad_alloc&) {
        return y::raise(Y_ERROR_OUT_OF_MEMORY);
    }
    return Y_OK;
}

void destroyDevice(HYObject device)
{
    // A device made by FPScannerCreate is its own owner, so the owner has to be cleared before the
    // generic free.
    device->owner = nullptr;
    YObjectFree(device);
}

void setProgramDirectoryForTesting(const std::string& directory)
{
    programDirectoryOverride = directory;
}

} // namespace y::devices

extern "C" {

YResult DeviceModuleEnumerate(const YWChar* prefix, YList* pDriverNames)
{
    Y_CHECK_NOT_NULL(prefix);
    Y_CHECK_NOT_NULL(pDriverNames);
    std::string directory, prefixName;
    Y_RETURN_IF_FAILED(y::devices::modulesDirectory(prefix, &directory));
    Y_RETURN_IF_FAILED(utf8Of(prefix, &prefixName));

    std::vector<std::string> fileNames;
    const char* failedCall = nullptr;
    int error = platform::listDirectory(directory.c_str(), &fileNames, &failedCall);
    if (error == ENOENT || error == ENOTDIR) return Y_OK; // no folder: no modules
    if (error != 0) return y::raiseErrno(error, failedCall, nullptr, true);

    for (const std::string& fileName : fileNames) {
        std::string moduleName = moduleNameOf(fileName, prefixName);
        if (moduleName.empty()) continue;
        YWChar* wideName = nullptr;
        // On a failure here or below, the names appended so far stay in the list and remain the
        // caller's to free, as DeviceRegistry::loadModules does.
        Y_RETURN_IF_FAILED(YStringUtf8ToWDup(moduleName.c_str(), &wideName));
        YResult result = Y_LIST_ADD(*pDriverNames, YWChar*, &wideName);
        if (result < 0) {
            YMemFree(wideName);
            return result;
        }
    }
    return Y_OK;
}

YResult DeviceModuleLoad(const YWChar* prefix, const YWChar* moduleName, YList* pDrivers, YList* pDevices,
                         DeviceCreateProc createDevice)
{
    Y_CHECK_NOT_NULL(prefix);
    Y_CHECK_NOT_NULL(moduleName);
    Y_CHECK_NOT_NULL(pDrivers);
    Y_CHECK_NOT_NULL(pDevices);
    Y_CHECK_NOT_NULL(createDevice);
    // Passing false makes a missing folder an error here, unlike in DeviceModuleEnumerate. The
    // lambda gives no result back, so a module that fails to load still yields 0 and shows only in
    // the error record.
    return y::devices::inModulesDirectory(prefix, false, [&](const std::string& directory) {
        loadAndInitialize(directory, moduleName, pDrivers, pDevices, createDevice);
    });
}

YResult DeviceModuleUnload(void* hModule)
{
    auto* module = static_cast<platform::Module*>(hModule);
    if (module == nullptr) return Y_OK;
    // Looked up again because the list of drivers keeps only the module handles. Devices made by
    // the module must be gone by now, since its code is unloaded below.
    auto uninitialize = reinterpret_cast<DeviceModuleUninitializeProc>(platform::moduleSymbol(module, "Uninitialize"));
    if (uninitialize != nullptr) uninitialize();
    platform::moduleClose(module);
    return Y_OK;
}

} // extern "C"
