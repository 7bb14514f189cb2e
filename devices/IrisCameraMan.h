/* The iris camera manager and its iris cameras.
 *
 * The manager is the camera manager's twin (devices/CameraMan.h) for the iris camera
 * modules of the folder "IVidmod" (devices/IrisCameraModule.h): the first reference
 * loads them, at most 16 iris cameras are offered in all, the last reference frees
 * every camera and unloads the modules. References are taken and given back on one
 * thread; the queries fail with -7 "IrisCameraMan is not initialized" without one.
 *
 * An iris camera works in push mode: the client sets IrisesAcquiredCallback, starts the
 * camera, and the module calls the callback from a thread of its own with the camera,
 * the acquired images (which the callback owns and frees with YObjectFree), their
 * number and the client's parameter, until the camera is stopped. A synchronous capture
 * is offered while not capturing; the callback is withheld from the module for its
 * duration. Iris cameras belong to the manager: freeing a handle does nothing.
 *
 * Camera functions check the handle first (NULL: -11 "hIrisCamera is NULL"; another
 * type: -10 "hIrisCamera type is not the one that is expected"). A module's negative
 * result is returned unchanged. No lock: start, stop, capture and the callback setter
 * run on one controlling thread.
 *
 * Parameters: 1 "Dummy", a read-only string "Dummy". While capturing no parameter may
 * be set or copied into the camera (-7); a reset stops a capturing camera. */
#ifndef VIGILUX_DEVICES_IRISCAMERAMAN_H
#define VIGILUX_DEVICES_IRISCAMERAMAN_H

#include "core/YCore.h"
#include "devices/IrisCameraModule.h"

#define IRIS_CAMERA_PARAMETER_DUMMY 1

Y_BEGIN_C_DECLS

/* Takes a reference; the first loads the modules. -4 when the lists cannot be made. */
YResult IrisCameraManInitialize(void);
/* Gives back a reference; does nothing without one. */
void IrisCameraManUninitialize(void);

YResult IrisCameraManGetCameraCount(YInt32* pValue);
YResult IrisCameraManGetCamera(YInt32 index, HIrisCamera* pHIrisCamera);
/* The first camera whose id equals id unit by unit; NULL and 0 when none does. */
YResult IrisCameraManGetCameraByIdW(const YWChar* id, HIrisCamera* pHIrisCamera);
/* As above with an id in the system code page. */
YResult IrisCameraManGetCameraByIdA(const char* id, HIrisCamera* pHIrisCamera);

HYType IrisCameraTypeDescriptor(void);

/* A new empty iris camera, its own owner, with createImage set: the factory that
 * modules receive. NULL ppIrisCamera: -11 "ppIrisCamera is NULL"; on failure
 * *ppIrisCamera is NULL. */
YResult IrisCameraCreate(HIrisCamera* ppIrisCamera);

/* The id's length in characters; with a buffer (sized length + 1) also the id. The
 * narrow form converts to the system code page. */
YResult IrisCameraGetIdW(HIrisCamera hIrisCamera, YWChar* szValue);
YResult IrisCameraGetIdA(HIrisCamera hIrisCamera, char* szValue);
YResult IrisCameraIsCapturing(HIrisCamera hIrisCamera, YBool* pValue);

/* Sets (NULL clears) the callback for acquired irises and its parameter; -7 "Cannot set
 * IrisesAcquiredCallback while iris camera is capturing" while capturing. */
YResult IrisCameraSetIrisesAcquiredCallback(HIrisCamera hIrisCamera, IrisesAcquiredProc callback, void* parameter);
/* -7 "IrisesAcquiredCallback is not set" before any other state check; -7 "Device is
 * already capturing"; -5 without the module's slot. The camera captures only after the
 * module started it. */
YResult IrisCameraStartCapturing(HIrisCamera hIrisCamera);
/* 0 for a camera that does not capture; the camera stays capturing when the module's
 * stop fails. -5 without the module's slot. */
YResult IrisCameraStopCapturing(HIrisCamera hIrisCamera);
/* A synchronous capture with the module's two arguments. Both NULL: 0 and nothing done.
 * -7 "Iris camera is already capturing"; -5 without the slot. The callback and its
 * parameter are the same afterwards, whatever the module returned. */
YResult IrisCameraCapture(HIrisCamera hIrisCamera, void* argument1, void* argument2);
/* The module's second capture entry, without the checks above; -5 without it. */
YResult IrisCameraCaptureDirect(HIrisCamera hIrisCamera, void* argument1, void* argument2);

Y_END_C_DECLS

#endif
