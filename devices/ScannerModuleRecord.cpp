// Loading scanner modules: only from the program's own "Scanmod" folder.
#include "devices/ScannerModuleRecord.h"

#include "core/YMemory.h"
#include "core/YStrings.h"
#include "devices/DeviceModuleInternal.h"
#include "platform/paths.h"

#include <string>

namespace y::devices {

namespace {

constexpr const YWChar* scannerModulePrefix = L"Scanmod";

// The path in the system code page, when it names a file right in the program's
// "Scanmod" folder and neither lets another user change what would run.
bool runnableModulePath(const YWChar* path, std::string* narrowPath)
{
    if (path == nullptr) return false;
    char* converted = nullptr;
    if (YStringWToAnsiDup(path, &converted) < 0 || converted == nullptr) return false;
    std::string candidate = converted;
    // candidate holds its own copy, so the buffer is freed before the checks below can return.
    YMemFree(converted);

    std::string folder;
    if (candidate.empty() || candidate[0] != '/') return false;
    if (modulesDirectory(scannerModulePrefix, &folder) < 0) return false;
    // The parent must equal the folder exactly: with /a/Scanmod as the folder, /a/Scanmod/sub/x.so
    // is refused.
    if (platform::directoryOf(candidate) != folder) return false;
    const YWChar* externalCall = nullptr;
    // An empty answer means no objection; the folder is asked about as well as the file, because
    // whoever can write the folder can replace the file.
    if (!whyNotRunnable(folder, false, &externalCall).empty()) return false;
    if (!whyNotRunnable(candidate, true, &externalCall).empty()) return false;
    *narrowPath = std::move(candidate);
    return true;
}

// Stores the lookup result unchecked; hasRequiredExports judges the missing entries afterwards.
template <typename Proc>
void resolve(platform::Module* library, const char* name, Proc* entry)
{
    *entry = reinterpret_cast<Proc>(platform::moduleSymbol(library, name));
}

// setDeviceStatusHWnd is left out because a module may lack it; getDeviceCount and getErrDescr are
// demanded although the host never calls them.
bool hasRequiredExports(const ScannerModule& module)
{
    return module.init != nullptr && module.terminate != nullptr && module.checkId != nullptr &&
           module.createScannerImpl != nullptr && module.getDeviceCount != nullptr &&
           module.enumDeviceIds != nullptr && module.getErrDescr != nullptr;
}

} // namespace

// Resolves the exports but does not run _Init. The record is overwritten first without unloading,
// so one that still holds a library must go through ScannerModuleClose before it is reused.
ScanHResult ScannerModuleLoad(const YWChar* path, ScannerModule* module)
{
    *module = ScannerModule{};
    std::string narrowPath, reason;
    if (!runnableModulePath(path, &narrowPath)) return SCAN_E_EXPORT_MISSING;
    module->library = platform::moduleOpen(narrowPath.c_str(), &reason);
    if (module->library == nullptr) return SCAN_E_EXPORT_MISSING;
    resolve(module->library, "_Init", &module->init);
    resolve(module->library, "_Terminate", &module->terminate);
    resolve(module->library, "_CheckID", &module->checkId);
    resolve(module->library, "_CreateScannerImpl", &module->createScannerImpl);
    resolve(module->library, "_GetDeviceCount", &module->getDeviceCount);
    resolve(module->library, "_EnumDeviceIDs", &module->enumDeviceIds);
    resolve(module->library, "_SetDeviceStatusHWnd", &module->setDeviceStatusHWnd);
    resolve(module->library, "_GetErrDescr", &module->getErrDescr);
    module->path.reset(ScanBStrAlloc(path));
    // A path copy that could not be allocated fails the load just like a missing export.
    if (!hasRequiredExports(*module) || module->path == nullptr) {
        ScannerModuleClose(module);
        return SCAN_E_EXPORT_MISSING;
    }
    return SCAN_S_OK;
}

void ScannerModuleClose(ScannerModule* module)
{
    // The library is closed before the reset, which drops the only handle to it along with the
    // entry points into its code.
    platform::moduleClose(module->library);
    *module = ScannerModule{};
}

} // namespace y::devices
