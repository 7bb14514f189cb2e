// The fingerprint scanner manager: start-up and shut-down of the scanner bridge, the
// scanner list that device arrivals and removals change, and the client callbacks.
#include "devices/FPScannerInternal.h"

#include "core/YCheck.h"
#include "core/YList.h"
#include "core/YMemory.h"
#include "core/YStrings.h"
#include "devices/DeviceModuleInternal.h"
#include "devices/ScannerDeviceMonitor.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <span>
#include <string>
#include <vector>

using y::devices::ScannerStartStep;

namespace {

// The enumeration and the load path must agree on this prefix: findModules cuts it off each
// enumerated name, and loadModule puts it back in front.
constexpr const YWChar* scannerModulePrefix = L"Scanmod";
// Must equal the length of the prefix above, as findModules skips this many characters of each
// name; with a wrong value the listed names would no longer lead back to their files.
constexpr size_t scannerModulePrefixLength = 7;
// The least capacity that the name list and the scanner list are created with, so even a start
// without devices makes a list that arrivals can be added to.
constexpr YInt32 minimumListCapacity = 16;

// A callback and its parameter travel as one value, so a copy taken under the lock can't pair one
// registration's callback with another's parameter.
template <typename Callback>
struct ClientCallback {
    Callback callback = nullptr;
    void* parameter = nullptr;
};

// Guarded by lock: the monitor thread changes the list while clients read it. The lock
// is never held while the bridge or a client callback is called.
struct ScannerManager {
    std::mutex lock;
    YInt32 references = 0;
    YList scanners{};
    ClientCallback<FPScannerManScannerCallback> added, removed;
    ClientCallback<FPScannerManScannerIdCallbackA> addedA, removedA;
    ClientCallback<FPScannerManScannerIdCallbackW> addedW, removedW;
};

// The one instance for the process, shared by the client functions and the monitor thread.
ScannerManager manager;
// With none, bridgeStep lets every call through, because no start-up call passes none as its own
// step.
ScannerStartStep failingStep = ScannerStartStep::none;

// A view of the list's own array, not a copy: it must not be used after the list is changed or
// freed, and for manager.scanners it needs the lock.
std::span<HFPScanner> scannersOf(const YList& list)
{
    return {Y_LIST_ITEMS(list, HFPScanner), static_cast<size_t>(list.Count)};
}

// A bridge call of the start-up, unless a test makes that step fail.
template <typename Call>
ScanHResult bridgeStep(ScannerStartStep step, Call call)
{
    // The bridge is not called at all in this case; the caller sees a negative result, as from a
    // real failure.
    if (step == failingStep) return SCAN_E_UNEXPECTED;
    return call();
}

// Frees the scanners of a list taken from the manager, and the list.
void freeScanners(YList* scanners)
{
    // Runs without the lock, since destroying a scanner calls the bridge. The list must therefore
    // be out of the manager already.
    for (HFPScanner scanner : scannersOf(*scanners)) y::devices::destroyDevice(scanner);
    YListFree(scanners);
}

// What a failed start-up leaves, and the last reference: no callback, no scanner, no bridge.
void shutDown(YList* scanners)
{
    // Must come first: a notification still running could otherwise use a scanner that the next
    // step frees. The bridge goes last because freeing the scanners still needs it.
    ScannerBridgeSetSystemCallback(nullptr, nullptr); // waits for a running notification
    freeScanners(scanners);
    ScannerBridgeTerminate();
}

// Path separators and the list's own ';' are absent from this set, so an accepted name can't add a
// folder to the path that loadModule builds.
bool isModuleNameCharacter(YWChar c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_' ||
           c == L'-' || c == L'.';
}

// The names of a module list: empty names and names that could reach beyond the
// modules folder are left out.
std::vector<std::wstring> moduleNamesOf(const std::wstring& list)
{
    std::vector<std::wstring> names;
    size_t start = 0;
    // "a;;b" gives "a" (0 to 1), an empty name at 2 that is dropped, then "b" (3 to 4), after
    // which start is 5 and the loop ends. With "<=", a list ending in ';' makes one more pass,
    // whose empty name is dropped.
    while (start <= list.size()) {
        // find returns npos for the last name; the clamp to the list's size keeps end + 1 from
        // wrapping to 0 and looping forever.
        size_t end = std::min(list.find(L';', start), list.size());
        std::wstring name = list.substr(start, end - start);
        if (!name.empty() && std::all_of(name.begin(), name.end(), isModuleNameCharacter)) names.push_back(name);
        start = end + 1;
    }
    return names;
}

// Builds the full path from the folder, the prefix, the name and ".so", so the name "X1" becomes
// "ScanmodX1.so" in that folder. Only a failed conversion or an overlong path is an error here.
YResult loadModule(const std::string& directory, const std::wstring& name)
{
    YWChar* wideDirectory = nullptr;
    Y_RETURN_IF_FAILED(YStringUtf8ToWDup(directory.c_str(), &wideDirectory));
    std::wstring path = std::wstring(wideDirectory) + L"/" + scannerModulePrefix + name + L".so";
    YMemFree(wideDirectory);
    // PATH_MAX includes the terminating null, so a path of exactly that many characters is already
    // too long.
    if (path.size() >= PATH_MAX) return y::raise(Y_ERROR_FAILED, L"Failed to make module path");
    ScannerBridgeLoadModule(path.c_str()); // a module that does not load is skipped
    return Y_OK;
}

// Has the bridge load the listed modules, with the modules folder as working directory.
YResult loadModules(const std::wstring& list)
{
    YResult result = Y_OK;
    Y_RETURN_IF_FAILED(y::devices::inModulesDirectory(scannerModulePrefix, true, [&](const std::string& directory) {
        for (const std::wstring& name : moduleNamesOf(list)) {
            result = loadModule(directory, name);
            // Leaves only the lambda; the failure reaches the caller through result, as the lambda
            // itself returns nothing.
            if (result < 0) return;
        }
    }));
    return result;
}

// Appends to the caller's list, which both kinds of caller pass in empty, and joins the names with
// ';', the form that moduleNamesOf takes apart again.
YResult findModules(std::wstring* list)
{
    YList names{};
    Y_RETURN_IF_FAILED(Y_LIST_INIT(names, YWChar*, minimumListCapacity));
    YResult result = DeviceModuleEnumerate(scannerModulePrefix, &names);
    // Runs even when the enumeration failed: names it had already added are owned here and must be
    // freed, though they are no longer put in the list.
    for (YWChar* name : std::span(Y_LIST_ITEMS(names, YWChar*), static_cast<size_t>(names.Count))) {
        if (result >= 0) {
            if (!list->empty()) *list += L";";
            *list += name + scannerModulePrefixLength; // the part after the prefix
        }
        YMemFree(name);
    }
    YListFree(&names);
    return result;
}

// The scanners of the devices that the bridge knows at start-up, in a new list.
YResult createScanners(YList* scanners)
{
    int32_t deviceCount = 0;
    if (bridgeStep(ScannerStartStep::deviceCount, [&] { return ScannerBridgeGetDeviceCount(&deviceCount); }) < 0)
        return y::raise(Y_ERROR_FAILED, L"Failed to retrieve device count");
    if (deviceCount < 0) return y::raiseLessThanZero(L"count");
    // Asked with the monitor's whole capacity: a device may arrive after the count.
    std::vector<ScanBStr> ids(y::devices::CkvxDeviceMonitor::idCapacity);
    int32_t idCount = 0;
    if (bridgeStep(ScannerStartStep::deviceIds, [&] {
            return ScannerBridgeEnumerateDeviceIds(static_cast<int32_t>(ids.size()), ids.data(), &idCount);
        }) < 0)
        return y::raise(Y_ERROR_FAILED, L"Failed to enumerate device ids");
    // Only the first idCount entries were filled in. A negative count is taken as 0, since the
    // cast to size_t would turn it into a huge length.
    std::span<ScanBStr> known(ids.data(), static_cast<size_t>(std::max(idCount, 0)));

    // Three devices still get a capacity of 16, twenty get 20.
    YResult result = Y_LIST_INIT(*scanners, HFPScanner, std::max(idCount, minimumListCapacity));
    // After the first failure no more scanners are created, but the loop goes on, because each id
    // must still be freed. Scanners already listed stay there for startUp to free.
    for (ScanBStr id : known) {
        HFPScanner scanner = nullptr;
        if (result >= 0) result = FPScannerCreate(id, &scanner);
        if (result >= 0) {
            result = Y_LIST_ADD(*scanners, HFPScanner, &scanner);
            // The scanner did not get into the list, so the caller's clean-up would not find it.
            if (result < 0) y::devices::destroyDevice(scanner);
        }
        ScanBStrFree(id);
    }
    return result;
}

// Starts initialization, loads the modules, finishes initialization, lists the known devices and
// only then subscribes to changes. Each step runs only if those before it succeeded; result
// carries the first failure to the common undo below.
YResult startUp(const YWChar* szModules)
{
    std::wstring list;
    if (szModules != nullptr)
        list = szModules;
    else
        Y_RETURN_IF_FAILED(findModules(&list));
    YList scanners{};
    YResult result = Y_OK;
    if (bridgeStep(ScannerStartStep::startInitialization, ScannerBridgeStartInitialization) < 0)
        result = y::raise(Y_ERROR_FAILED, L"Failed to start initialization");
    if (result >= 0) result = loadModules(list);
    if (result >= 0 && bridgeStep(ScannerStartStep::finishInitialization, ScannerBridgeFinishInitialization) < 0)
        result = y::raise(Y_ERROR_FAILED, L"Failed to finish initialization");
    if (result >= 0) result = createScanners(&scanners);
    if (result >= 0) {
        std::lock_guard guard(manager.lock);
        manager.scanners = scanners; // before notifications may change it
        // The manager owns the items now; emptying the local list keeps the undo from freeing them
        // twice.
        scanners = YList{};
    }
    if (result >= 0 && bridgeStep(ScannerStartStep::systemCallback, [] {
            return ScannerBridgeSetSystemCallback(nullptr, FPScannerManDeviceStatusCallback);
        }) < 0)
        result = y::raise(Y_ERROR_FAILED, L"Failed to set system callback");
    if (result < 0) {
        {
            std::lock_guard guard(manager.lock);
            // If the system callback failed, the list is already in the manager and is taken back
            // here. After an earlier failure the manager has none, and the local list, perhaps
            // partly filled, is the one to free.
            if (manager.scanners.Items != nullptr) std::swap(scanners, manager.scanners);
        }
        // Called after the lock is released, because it waits for notifications, which take the
        // same lock.
        shutDown(&scanners);
        return result;
    }
    std::lock_guard guard(manager.lock);
    // Set last, so queries and registrations are refused until the whole start has succeeded.
    manager.references = 1;
    return Y_OK;
}

// Reads the reference count, so the caller must hold the lock.
YResult checkInitialized()
{
    if (manager.references == 0) return y::raise(Y_ERROR_INVALID_OPERATION);
    return Y_OK;
}

// The pointer to member selects the slot, which lets one function serve all the registrations
// below. Registering again replaces the earlier callback.
template <typename Callback>
YResult registerCallback(ClientCallback<Callback> ScannerManager::*slot, Callback callback, void* parameter)
{
    YErrorClear();
    std::lock_guard guard(manager.lock);
    Y_RETURN_IF_FAILED(checkInitialized());
    manager.*slot = {callback, callback != nullptr ? parameter : nullptr};
    return Y_OK;
}

// Returns a copy so that the client is called without the lock. A notification that has its copy
// still calls the old callback, even if it is replaced meanwhile.
template <typename Callback>
ClientCallback<Callback> callbackOf(ClientCallback<Callback> ScannerManager::*slot)
{
    std::lock_guard guard(manager.lock);
    return manager.*slot;
}

template <typename Callback, typename Argument>
void call(const ClientCallback<Callback>& client, Argument argument)
{
    if (client.callback != nullptr) client.callback(argument, client.parameter);
}

// The id in the system code page for the narrow callbacks; empty when it does not convert.
std::string narrowIdOf(const YWChar* id)
{
    char* converted = nullptr;
    if (YStringWToAnsiDup(id, &converted) < 0 || converted == nullptr) return {};
    std::string narrow = converted;
    YMemFree(converted);
    return narrow;
}

// Runs on the bridge's notification. The scanner is listed before clients hear of it, so a
// callback can already find it through the queries.
void scannerArrived(const YWChar* id, const std::string& narrowId)
{
    HFPScanner scanner = nullptr;
    // A device that can't be opened is neither listed nor announced in any form.
    if (FPScannerCreate(id, &scanner) < 0) return;
    {
        std::lock_guard guard(manager.lock);
        if (Y_LIST_ADD(manager.scanners, HFPScanner, &scanner) < 0) scanner = nullptr;
    }
    if (scanner == nullptr) return; // the list is unchanged; the failure stays recorded
    call(callbackOf(&ScannerManager::added), scanner);
    call(callbackOf(&ScannerManager::addedA), narrowId.c_str());
    call(callbackOf(&ScannerManager::addedW), id);
}

// Takes the scanner of the device off the list, or NULL when none is listed.
HFPScanner takeScanner(const YWChar* id)
{
    std::lock_guard guard(manager.lock);
    std::span<HFPScanner> listed = scannersOf(manager.scanners);
    for (size_t index = 0; index < listed.size(); ++index) {
        HFPScanner scanner = listed[index];
        const YWChar* scannerId = y::devices::scannerOf(scanner)->Id;
        if (std::wcscmp(scannerId != nullptr ? scannerId : L"", id) != 0) continue;
        y::devices::markRemoved(scanner);
        // Shifts the array under the span, which is harmless only because the function returns at
        // once.
        Y_LIST_REMOVE_AT(manager.scanners, HFPScanner, static_cast<YInt32>(index));
        return scanner;
    }
    return nullptr;
}

// The handle callback runs between taking the scanner off the list and freeing it: queries no
// longer return the scanner, but the handle is still valid for the client.
void scannerLeft(const YWChar* id, const std::string& narrowId)
{
    if (HFPScanner scanner = takeScanner(id)) {
        call(callbackOf(&ScannerManager::removed), scanner);
        y::devices::destroyDevice(scanner); // stops and releases its bridge scanner
    }
    // Called even when no scanner was listed, for example when opening it had failed on arrival.
    call(callbackOf(&ScannerManager::removedA), narrowId.c_str());
    call(callbackOf(&ScannerManager::removedW), id);
}

} // namespace

namespace y::devices {

void failScannerStartStepForTesting(ScannerStartStep step)
{
    failingStep = step;
}

} // namespace y::devices

extern "C" {

void FPScannerManDeviceStatusCallback(void* /*parameter*/, int32_t status, ScanBStr id)
{
    // Other status codes are ignored before any conversion is done.
    if (status != SCAN_DEVICE_ADDED && status != SCAN_DEVICE_REMOVED) return;
    const YWChar* wideId = id != nullptr ? id : L"";
    std::string narrowId = narrowIdOf(wideId);
    if (status == SCAN_DEVICE_ADDED)
        scannerArrived(wideId, narrowId);
    else
        scannerLeft(wideId, narrowId);
}

YResult FPScannerManInitialize(void)
{
    return FPScannerManInitializeW(nullptr);
}

YResult FPScannerManInitializeW(const YWChar* szModules)
{
    YErrorClear();
    {
        std::lock_guard guard(manager.lock);
        if (manager.references > 0) {
            // Later references share the running bridge; their szModules is not looked at. The
            // lock is released before startUp, which takes it again itself.
            ++manager.references;
            return Y_OK;
        }
    }
    return startUp(szModules);
}

YResult FPScannerManInitializeA(const char* szModules)
{
    YErrorClear();
    YWChar* wideModules = nullptr;
    // A NULL list stays NULL, which keeps its meaning of every module found; an empty string would
    // load none.
    if (szModules != nullptr) Y_RETURN_IF_FAILED(YStringAnsiToWDup(szModules, &wideModules));
    YResult result = FPScannerManInitializeW(wideModules);
    YMemFree(wideModules);
    return result;
}

void FPScannerManUninitialize(void)
{
    {
        // The lock must be free again before the system callback is removed: that call waits for a
        // running notification, which may itself be waiting for this lock.
        std::lock_guard guard(manager.lock);
        // A call without a matching reference does nothing.
        if (manager.references == 0) return;
        if (--manager.references > 0) return;
    }
    // No notification runs once the bridge's callback is gone, so the list is ours.
    ScannerBridgeSetSystemCallback(nullptr, nullptr);
    YList scanners{};
    {
        std::lock_guard guard(manager.lock);
        manager.addedA = {};
        manager.addedW = {};
        manager.removedA = {};
        manager.removedW = {};
        // Leaves an empty list in the manager, which the next start relies on when it undoes a
        // failure.
        std::swap(scanners, manager.scanners);
    }
    shutDown(&scanners);
}

YResult FPScannerManGetAvailableModulesW(YWChar** pSzValue)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(pSzValue);
    *pSzValue = nullptr;
    std::wstring list;
    Y_RETURN_IF_FAILED(findModules(&list));
    Y_RETURN_IF_FAILED(YStringDuplicateW(list.c_str(), pSzValue));
    // The length doubles as a success code, so an empty result, 0, is no failure.
    return static_cast<YResult>(list.size());
}

YResult FPScannerManGetAvailableModulesA(char** pSzValue)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(pSzValue);
    *pSzValue = nullptr;
    std::wstring list;
    Y_RETURN_IF_FAILED(findModules(&list));
    Y_RETURN_IF_FAILED(YStringWToAnsiDup(list.c_str(), pSzValue));
    // Counts the bytes of the converted string, which may differ from the number of wide
    // characters.
    return static_cast<YResult>(std::strlen(*pSzValue));
}

YResult FPScannerManGetScannerCount(YInt32* pValue)
{
    YErrorClear();
    std::lock_guard guard(manager.lock);
    // Checked before the output pointer, so a missing reference is reported even when pValue is
    // NULL.
    Y_RETURN_IF_FAILED(checkInitialized());
    if (pValue == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    *pValue = manager.scanners.Count;
    return Y_OK;
}

// The lock covers this call alone: a count read earlier may no longer match once a device has come
// or gone.
YResult FPScannerManGetScanner(YInt32 index, HFPScanner* pHScanner)
{
    YErrorClear();
    std::lock_guard guard(manager.lock);
    Y_RETURN_IF_FAILED(checkInitialized());
    if (pHScanner == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    return Y_LIST_GET(manager.scanners, HFPScanner, index, pHScanner);
}

YResult FPScannerManGetScannerByIdW(const YWChar* id, HFPScanner* pHScanner)
{
    YErrorClear();
    std::lock_guard guard(manager.lock);
    Y_RETURN_IF_FAILED(checkInitialized());
    if (pHScanner == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    *pHScanner = nullptr;
    for (HFPScanner scanner : scannersOf(manager.scanners)) {
        const YWChar* scannerId = y::devices::scannerOf(scanner)->Id;
        YInt32 order = 0;
        // A comparison that fails ends the search with its error; with an empty list id is never
        // examined.
        Y_RETURN_IF_FAILED(
            YStringCompareW(id, scannerId != nullptr ? scannerId : L"", Y_STRING_COMPARISON_ORDINAL, &order));
        if (order == 0) {
            *pHScanner = scanner;
            return Y_OK;
        }
    }
    return Y_OK;
}

YResult FPScannerManGetScannerByIdA(const char* id, HFPScanner* pHScanner)
{
    YErrorClear();
    YWChar* wideId = nullptr;
    // The conversion comes before the other checks, so its failure is returned first and leaves
    // *pHScanner unwritten.
    Y_RETURN_IF_FAILED(YStringAnsiToWDup(id, &wideId));
    YResult result = FPScannerManGetScannerByIdW(wideId, pHScanner);
    YMemFree(wideId);
    return result;
}

YResult FPScannerManSetScannerAddedCallback(FPScannerManScannerCallback callback, void* parameter)
{
    return registerCallback(&ScannerManager::added, callback, parameter);
}

// The narrow id belongs to the running notification; a client that needs it later must copy it.
YResult FPScannerManSetScannerAddedCallbackA(FPScannerManScannerIdCallbackA callback, void* parameter)
{
    return registerCallback(&ScannerManager::addedA, callback, parameter);
}

YResult FPScannerManSetScannerAddedCallbackW(FPScannerManScannerIdCallbackW callback, void* parameter)
{
    return registerCallback(&ScannerManager::addedW, callback, parameter);
}

// Called only for a scanner that was on the list, unlike the two id forms.
YResult FPScannerManSetScannerRemovedCallback(FPScannerManScannerCallback callback, void* parameter)
{
    return registerCallback(&ScannerManager::removed, callback, parameter);
}

YResult FPScannerManSetScannerRemovedCallbackA(FPScannerManScannerIdCallbackA callback, void* parameter)
{
    return registerCallback(&ScannerManager::removedA, callback, parameter);
}

YResult FPScannerManSetScannerRemovedCallbackW(FPScannerManScannerIdCallbackW callback, void* parameter)
{
    return registerCallback(&ScannerManager::removedW, callback, parameter);
}

} // extern "C"
