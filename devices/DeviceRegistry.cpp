// The registry of the devices that the modules of one prefix offer.
#include "devices/DeviceRegistry.h"

#include "core/YCheck.h"
#include "core/YMemory.h"
#include "core/YStrings.h"

namespace y::devices {

namespace {

constexpr YInt32 initialModuleCapacity = 16;

} // namespace

YResult DeviceRegistry::createLists()
{
    Y_RETURN_IF_FAILED(Y_LIST_INIT(devices_, HYObject, maxDeviceCount));
    // With no growth step and the maximum equal to the initial capacity, the item array is never
    // reallocated, so pointers into it stay valid while modules append.
    devices_.GrowDelta = 0;
    devices_.MaxCapacity = maxDeviceCount;
    YResult result = Y_LIST_INIT(drivers_, void*, initialModuleCapacity);
    // Undoes the first list when the second fails. The reference count is still 0 then, so a later
    // initialize can start again from nothing.
    if (result < 0) YListFree(&devices_);
    return result;
}

void DeviceRegistry::loadModules()
{
    YList names{};
    if (Y_LIST_INIT(names, YWChar*, initialModuleCapacity) < 0) return;
    bool listed = DeviceModuleEnumerate(prefix_, &names) >= 0;
    // The loop runs even when listing failed, because names appended before the failure still have
    // to be freed. The result of a load is ignored, so one bad module does not keep the others
    // from loading.
    for (YWChar* name : std::span(Y_LIST_ITEMS(names, YWChar*), static_cast<size_t>(names.Count))) {
        if (listed) DeviceModuleLoad(prefix_, name, &drivers_, &devices_, createDevice_);
        YMemFree(name);
    }
    YListFree(&names);
}

std::span<HYObject> DeviceRegistry::devices() const
{
    return {Y_LIST_ITEMS(devices_, HYObject), static_cast<size_t>(devices_.Count)};
}

YResult DeviceRegistry::initialize()
{
    // Two calls give a count of 2 and load the modules once; the first uninitialize leaves 1 and
    // keeps everything, the second frees it.
    if (references_ > 0) {
        ++references_;
        return Y_OK;
    }
    Y_RETURN_IF_FAILED(createLists());
    loadModules();
    references_ = 1;
    return Y_OK;
}

void DeviceRegistry::uninitialize()
{
    if (references_ == 0) return;
    if (--references_ > 0) return;
    // Every device of every module first: a module goes only after all devices are gone.
    for (HYObject device : devices()) destroyDevice(device);
    YListFree(&devices_);
    for (void* module : std::span(Y_LIST_ITEMS(drivers_, void*), static_cast<size_t>(drivers_.Count)))
        DeviceModuleUnload(module);
    YListFree(&drivers_);
}

YResult DeviceRegistry::checkInitialized() const
{
    if (references_ == 0) return raise(Y_ERROR_INVALID_OPERATION, notInitialized_);
    return Y_OK;
}

YResult DeviceRegistry::get(YInt32 index, HYObject* pDevice) const
{
    return Y_LIST_GET(devices_, HYObject, index, pDevice);
}

YResult DeviceRegistry::findById(const YWChar* id, HYObject* pDevice) const
{
    *pDevice = nullptr;
    for (HYObject device : devices()) {
        // A device without an id compares as the empty text, so searching for an empty id finds
        // the first such device.
        const YWChar* deviceId = idOf_(device);
        YInt32 order = 0;
        Y_RETURN_IF_FAILED(
            YStringCompareW(id, deviceId != nullptr ? deviceId : L"", Y_STRING_COMPARISON_ORDINAL, &order));
        if (order == 0) {
            *pDevice = device;
            return Y_OK;
        }
    }
    return Y_OK;
}

YResult createNotedDevice(YResult (*create)(HYObject* ppDevice), HYObject* ppDevice)
{
    Y_RETURN_IF_FAILED(create(ppDevice));
    // If the loader cannot keep track of the device, it is destroyed at once and the output
    // cleared, so a module never receives a device that a failed Initialize would leave behind.
    YResult result = noteCreatedDevice(*ppDevice);
    if (result < 0) {
        destroyDevice(*ppDevice);
        *ppDevice = nullptr;
    }
    return result;
}

YResult findByNarrowId(const DeviceRegistry& registry, const char* id, HYObject* pDevice,
                       YResult (*findByWideId)(const YWChar* id, HYObject* pDevice))
{
    // Checked before the id is converted, so a missing reference is reported ahead of any problem
    // with the id.
    Y_RETURN_IF_FAILED(registry.checkInitialized());
    YWChar* wideId = nullptr;
    Y_RETURN_IF_FAILED(YStringAnsiToWDup(id, &wideId));
    YResult result = findByWideId(wideId, pDevice);
    YMemFree(wideId);
    return result;
}

} // namespace y::devices
