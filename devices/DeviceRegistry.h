// The registry behind the camera manager and the iris camera manager: a reference count,
// the list of devices that the modules of one prefix offer (room for 16, never grown, so
// no handle moves once appended) and the list of loaded modules. References are taken
// and given back on one thread.
#pragma once

#include "core/YList.h"
#include "devices/DeviceModuleInternal.h"

#include <span>

namespace y::devices {

class DeviceRegistry {
public:
    static constexpr YInt32 maxDeviceCount = 16;

    // prefix: the modules' name prefix and folder ("Vidmod"); notInitialized: the
    // message of the queries without a reference; idOf: a device's id (NULL for none).
    constexpr DeviceRegistry(const YWChar* prefix, const YWChar* notInitialized,
                             const YWChar* (*idOf)(HYObject device), DeviceCreateProc createDevice)
        : prefix_(prefix), notInitialized_(notInitialized), idOf_(idOf), createDevice_(createDevice)
    {
    }

    // Takes a reference; the first makes the lists and loads the modules. -4 when the
    // lists cannot be made.
    YResult initialize();
    // Gives back a reference; the last frees every device, then uninitialises and
    // unloads every module in load order. Nothing without a reference.
    void uninitialize();

    // -7 with the registry's message while no reference is held.
    YResult checkInitialized() const;
    // The queries, for a caller that checked the reference and its output pointer.
    YInt32 count() const { return devices_.Count; }
    YResult get(YInt32 index, HYObject* pDevice) const;
    // The first device whose id equals id unit by unit, or NULL.
    YResult findById(const YWChar* id, HYObject* pDevice) const;

private:
    std::span<HYObject> devices() const;
    YResult createLists();
    void loadModules();

    const YWChar* prefix_;
    const YWChar* notInitialized_;
    const YWChar* (*idOf_)(HYObject device);
    DeviceCreateProc createDevice_;
    YInt32 references_ = 0;
    YList devices_{};
    YList drivers_{};
};

// The device factories of the registries: a new device, kept track of while its module
// initialises (noteCreatedDevice).
YResult createNotedDevice(YResult (*create)(HYObject* ppDevice), HYObject* ppDevice);

// The narrow form of a lookup by id: checks the reference, converts the id from the
// system code page and calls the wide form.
YResult findByNarrowId(const DeviceRegistry& registry, const char* id, HYObject* pDevice,
                       YResult (*findByWideId)(const YWChar* id, HYObject* pDevice));

} // namespace y::devices
