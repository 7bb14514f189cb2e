// The module loader shared by the device managers: listing the modules of a prefix
// ("Vidmod" for cameras) in the folder of that name beside the program, loading one and
// running its Initialize, and unloading it.
#pragma once

#include "core/YList.h"
#include "core/YObject.h"

#include <functional>
#include <string>

Y_BEGIN_C_DECLS

/* A device factory handed to a module's Initialize; fills *ppDevice. */
typedef YResult (*DeviceCreateProc)(HYObject* ppDevice);

/* Appends to pDriverNames (a list of YWChar*, each freed with YMemFree) the name, without
 * ".so", of every file in the prefix's folder whose name is the prefix, at least one
 * more character and ".so", in sorted order. A missing folder lists nothing and is no
 * error. */
YResult DeviceModuleEnumerate(const YWChar* prefix, YList* pDriverNames);
/* Loads prefix folder/moduleName.so with the prefix folder as working directory and
 * runs its Initialize with pDevices and createDevice; on success appends the module's
 * handle to pDrivers. A module that cannot be loaded ("Failed to load module") or
 * initialised ("Failed to initialize module") leaves its failure in the error record,
 * no device in pDevices, and is unloaded; the result is still 0. The working directory
 * is restored in every case. Negative only when the folder cannot be entered. */
YResult DeviceModuleLoad(const YWChar* prefix, const YWChar* moduleName, YList* pDrivers, YList* pDevices,
                         DeviceCreateProc createDevice);
/* Runs the module's Uninitialize when it exports one, then unloads it. Returns 0. */
YResult DeviceModuleUnload(void* hModule);

Y_END_C_DECLS

namespace y::devices {

// The folder named by the prefix ("Vidmod", "Scanmod") beside the program. Records and
// returns the failure when the program's folder cannot be found.
YResult modulesDirectory(const YWChar* prefix, std::string* directory);

// Runs body with the prefix's folder as the working directory, which is made current
// again afterwards (a failure to restore stays in the error record). When the folder
// is missing and that is allowed, body does not run and the result is 0; any other
// failure to enter it: -1 "Failed to change path to modules directory", body not run.
YResult inModulesDirectory(const YWChar* prefix, bool missingIsEmpty,
                           const std::function<void(const std::string& directory)>& body);

// Why nothing may be run from path (a file when mustBeFile): another user could change
// it between our check and the load, or after it, so what runs would not be ours; it is
// no file; or it cannot be looked at (*externalCall then names the system call). Empty
// when it may.
std::string whyNotRunnable(const std::string& path, bool mustBeFile, const YWChar** externalCall);

// Device factories call this with every device they make: while a module initialises,
// the loader keeps them, so that it can free those that the module made but did not
// append, or all of them when Initialize fails. -4 when it cannot keep the device.
YResult noteCreatedDevice(HYObject device);

// Frees a self-owned device: clears its owner so that the generic free runs its type's
// free routine.
void destroyDevice(HYObject device);

// Test seam: the folder that stands for the program's own, whose prefix folders are
// searched; empty restores the program's real folder.
void setProgramDirectoryForTesting(const std::string& directory);

} // namespace y::devices
