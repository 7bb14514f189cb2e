/* The camera manager: the registry of the cameras that the camera modules offer.
 *
 * The first reference lists the modules in the folder "Vidmod" beside the program
 * ("Vidmod" + name + ".so", sorted by name), loads each and lets it append its cameras;
 * at most 16 cameras are offered in all. A module that cannot be loaded or initialised
 * is skipped (its failure stays in the error record; CameraManInitialize still returns
 * 0). A module file or folder that another user could write is not loaded. The last
 * reference frees every camera, capturing or not, then uninitialises and unloads every
 * module. References are taken and given back on one thread.
 *
 * The list queries fail with -7 "CameraMan is not initialized" while no reference is
 * held. Every function clears the calling thread's error record on entry. */
#ifndef VIGILUX_DEVICES_CAMERAMAN_H
#define VIGILUX_DEVICES_CAMERAMAN_H

#include "core/YCore.h"
#include "devices/Camera.h"

Y_BEGIN_C_DECLS

/* Takes a reference; the first loads the modules. -4 when the lists cannot be made. */
YResult CameraManInitialize(void);
/* Gives back a reference; does nothing without one. */
void CameraManUninitialize(void);

YResult CameraManGetCameraCount(YInt32* pValue);
YResult CameraManGetCamera(YInt32 index, HCamera* pHCamera);
/* The first camera whose id equals id code unit by code unit; NULL and 0 when none does. */
YResult CameraManGetCameraByIdW(const YWChar* id, HCamera* pHCamera);
/* As above with an id in the system code page. */
YResult CameraManGetCameraByIdA(const char* id, HCamera* pHCamera);

YResult DeviceManagerGetInfoW(YLibraryInfoW* pInfo);
YResult DeviceManagerGetInfoA(YLibraryInfoA* pInfo);

Y_END_C_DECLS

#endif
