// The camera manager: references, the camera and module lists, and the list queries.
#include "devices/CameraMan.h"

#include "core/YCheck.h"
#include "core/YMemory.h"
#include "core/YStrings.h"
#include "devices/CameraInternal.h"
#include "devices/DeviceModuleInternal.h"

#include <span>

namespace {

constexpr const YWChar* cameraModulePrefix = L"Vidmod";
// Every module appends to one list that never grows, so the system offers at most this
// many cameras and no handle moves once appended.
constexpr YInt32 maxCameraCount = 16;
constexpr YInt32 initialModuleCapacity = 16;

// Lives on the thread that takes and gives back references.
struct CameraManager {
    YInt32 references = 0;
    YList devices{};
    YList drivers{};
};

CameraManager manager;

// The factory that modules receive: a new camera, kept track of while its module
// initialises.
YResult createCamera(HCamera* ppCamera)
{
    Y_RETURN_IF_FAILED(CameraCreate(ppCamera));
    YResult result = y::devices::noteCreatedDevice(*ppCamera);
    if (result < 0) {
        y::devices::destroyDevice(*ppCamera);
        *ppCamera = nullptr;
    }
    return result;
}

YResult createLists()
{
    Y_RETURN_IF_FAILED(Y_LIST_INIT(manager.devices, HCamera, maxCameraCount));
    manager.devices.GrowDelta = 0;
    manager.devices.MaxCapacity = maxCameraCount;
    YResult result = Y_LIST_INIT(manager.drivers, void*, initialModuleCapacity);
    if (result < 0) YListFree(&manager.devices);
    return result;
}

void loadModules()
{
    YList names{};
    if (Y_LIST_INIT(names, YWChar*, initialModuleCapacity) < 0) return;
    if (DeviceModuleEnumerate(cameraModulePrefix, &names) >= 0) {
        for (YWChar* name : std::span(Y_LIST_ITEMS(names, YWChar*), static_cast<size_t>(names.Count)))
            DeviceModuleLoad(cameraModulePrefix, name, &manager.drivers, &manager.devices, createCamera);
    }
    for (YWChar* name : std::span(Y_LIST_ITEMS(names, YWChar*), static_cast<size_t>(names.Count))) YMemFree(name);
    YListFree(&names);
}

std::span<HCamera> cameras()
{
    return {Y_LIST_ITEMS(manager.devices, HCamera), static_cast<size_t>(manager.devices.Count)};
}

YResult checkInitialized()
{
    if (manager.references == 0) return y::raise(Y_ERROR_INVALID_OPERATION, L"CameraMan is not initialized");
    return Y_OK;
}

} // namespace

extern "C" {

YResult CameraManInitialize(void)
{
    YErrorClear();
    if (manager.references > 0) {
        ++manager.references;
        return Y_OK;
    }
    Y_RETURN_IF_FAILED(createLists());
    loadModules();
    manager.references = 1;
    return Y_OK;
}

void CameraManUninitialize(void)
{
    if (manager.references == 0) return;
    if (--manager.references > 0) return;
    // Every camera of every module first: a module goes only after all cameras are gone.
    for (HCamera camera : cameras()) y::devices::destroyDevice(camera);
    YListFree(&manager.devices);
    for (void* module : std::span(Y_LIST_ITEMS(manager.drivers, void*), static_cast<size_t>(manager.drivers.Count)))
        DeviceModuleUnload(module);
    YListFree(&manager.drivers);
}

YResult CameraManGetCameraCount(YInt32* pValue)
{
    YErrorClear();
    Y_RETURN_IF_FAILED(checkInitialized());
    Y_CHECK_NOT_NULL(pValue);
    *pValue = manager.devices.Count;
    return Y_OK;
}

YResult CameraManGetCamera(YInt32 index, HCamera* pHCamera)
{
    YErrorClear();
    Y_RETURN_IF_FAILED(checkInitialized());
    Y_CHECK_NOT_NULL(pHCamera);
    return Y_LIST_GET(manager.devices, HCamera, index, pHCamera);
}

YResult CameraManGetCameraByIdW(const YWChar* id, HCamera* pHCamera)
{
    YErrorClear();
    Y_RETURN_IF_FAILED(checkInitialized());
    Y_CHECK_NOT_NULL(pHCamera);
    *pHCamera = nullptr;
    for (HCamera camera : cameras()) {
        const YWChar* cameraId = y::devices::cameraOf(camera)->Id;
        YInt32 order = 0;
        Y_RETURN_IF_FAILED(
            YStringCompareW(id, cameraId != nullptr ? cameraId : L"", Y_STRING_COMPARISON_ORDINAL, &order));
        if (order == 0) {
            *pHCamera = camera;
            return Y_OK;
        }
    }
    return Y_OK;
}

YResult CameraManGetCameraByIdA(const char* id, HCamera* pHCamera)
{
    YErrorClear();
    Y_RETURN_IF_FAILED(checkInitialized());
    YWChar* wideId = nullptr;
    Y_RETURN_IF_FAILED(YStringAnsiToWDup(id, &wideId));
    YResult result = CameraManGetCameraByIdW(wideId, pHCamera);
    YMemFree(wideId);
    return result;
}

} // extern "C"
