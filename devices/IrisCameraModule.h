/* The iris camera module contract: the one header of the device manager that iris camera
 * modules include, in C or C++.
 *
 * An iris camera module is a shared library named "IVidmod" + name + ".so" in the
 * folder "IVidmod" beside the program. The program loads every such module at the iris
 * camera manager's first reference (devices/IrisCameraMan.h) and calls its Initialize,
 * which creates the module's cameras through createIrisCamera, fills their slots and Id
 * and appends them to the host's list; the last reference frees every camera
 * (FreeCamera runs), then calls each module's Uninitialize and unloads it.
 *
 * The rules of the camera-module contract (devices/CameraModule.h) hold here as well:
 * the list never grows (room for 16 cameras in all); a camera created but not appended
 * when Initialize returns is freed at once; a negative Initialize frees the cameras it
 * appended and unloads the module without Uninitialize; the working directory is the
 * module's folder while Initialize runs; no exception leaves an export or a slot;
 * memory never changes sides; FreeCamera and Uninitialize return only after every
 * thread that the module runs for that camera, or at all, has ended.
 *
 * Push mode: between a successful StartCapturing and the return of StopCapturing the
 * module may call IrisesAcquiredCallback, when set, from a thread of its own, with the
 * camera, an array of acquired iris images made through createImage, their number and
 * CallbackParameter. The images belong to the callback from then on (the host frees
 * them with YObjectFree); the array stays the module's. A module makes no image while
 * the callback is NULL: the host withholds it during a synchronous capture. */
#ifndef VIGILUX_DEVICES_IRISCAMERAMODULE_H
#define VIGILUX_DEVICES_IRISCAMERAMODULE_H

#include "devices/CameraModule.h"

/* The handle of an IrisCamera: the address of its instance. */
typedef HYObject HIrisCamera;

/* Slots that take the camera. */
typedef YResult (*IrisCameraProc)(HIrisCamera hIrisCamera);
/* The synchronous captures: both arguments pass from the caller unchanged; their
 * meaning is the module's. */
typedef YResult (*IrisCameraCaptureProc)(HIrisCamera hIrisCamera, void* argument1, void* argument2);
/* A client's callback for acquired irises (see above). */
typedef void (*IrisesAcquiredProc)(HIrisCamera hIrisCamera, const HYImage* arImages, YInt32 imageCount,
                                   void* parameter);
/* The host's iris camera factory, passed to Initialize: a new empty camera, its own
 * owner, with createImage set. On failure the handle is NULL and the result negative. */
typedef YResult (*IrisCameraCreateProc)(HIrisCamera* ppIrisCamera);

/* The iris camera object: a core object of the type "IrisCamera", created by the host
 * and filled by a module. */
typedef struct IrisCamera_ {
    YObject base;                      /* type and owner; the camera is its own owner */
    YInt32 ModuleWord1;                /* module's */
    CameraCreateImageProc createImage; /* host's image factory (YImageCreateFromData) */
    IrisCameraProc StartCapturing;     /* slots, filled by the module; empty is NULL */
    IrisCameraProc StopCapturing;
    IrisCameraCaptureProc Capture;       /* called only while not capturing */
    IrisCameraCaptureProc CaptureDirect; /* called as it stands, capturing or not */
    IrisCameraProc FreeCamera;           /* frees the module's part of this camera; result not read */
    YInt32 ModuleWord2;                /* module's */
    YInt32 ModuleWord3;                /* module's */
    YWChar* Id;                        /* module's: key of the lookups by id */
    YBool IsCapturing;                 /* host's */
    IrisesAcquiredProc IrisesAcquiredCallback; /* client's, read by the module */
    void* CallbackParameter;                   /* passed with IrisesAcquiredCallback */
} IrisCamera;

/* Exports: Initialize receives the host's iris camera list (of HIrisCamera) and
 * createIrisCamera; a negative result means the module is not usable. Uninitialize's
 * result is not read. Both are required. */
typedef YResult (*IrisCameraModuleInitializeProc)(YList* pIrisCameras, IrisCameraCreateProc createIrisCamera);
typedef YResult (*IrisCameraModuleUninitializeProc)(void);

VIGILUX_CONTRACT_ASSERT(offsetof(IrisCamera, base) == 0, "IrisCamera.base");
VIGILUX_CONTRACT_ASSERT(offsetof(IrisCamera, ModuleWord1) == 16, "IrisCamera.ModuleWord1");
VIGILUX_CONTRACT_ASSERT(offsetof(IrisCamera, createImage) == 24, "IrisCamera.createImage");
VIGILUX_CONTRACT_ASSERT(offsetof(IrisCamera, StartCapturing) == 32, "IrisCamera.StartCapturing");
VIGILUX_CONTRACT_ASSERT(offsetof(IrisCamera, StopCapturing) == 40, "IrisCamera.StopCapturing");
VIGILUX_CONTRACT_ASSERT(offsetof(IrisCamera, Capture) == 48, "IrisCamera.Capture");
VIGILUX_CONTRACT_ASSERT(offsetof(IrisCamera, CaptureDirect) == 56, "IrisCamera.CaptureDirect");
VIGILUX_CONTRACT_ASSERT(offsetof(IrisCamera, FreeCamera) == 64, "IrisCamera.FreeCamera");
VIGILUX_CONTRACT_ASSERT(offsetof(IrisCamera, ModuleWord2) == 72, "IrisCamera.ModuleWord2");
VIGILUX_CONTRACT_ASSERT(offsetof(IrisCamera, ModuleWord3) == 76, "IrisCamera.ModuleWord3");
VIGILUX_CONTRACT_ASSERT(offsetof(IrisCamera, Id) == 80, "IrisCamera.Id");
VIGILUX_CONTRACT_ASSERT(offsetof(IrisCamera, IsCapturing) == 88, "IrisCamera.IsCapturing");
VIGILUX_CONTRACT_ASSERT(offsetof(IrisCamera, IrisesAcquiredCallback) == 96, "IrisCamera.IrisesAcquiredCallback");
VIGILUX_CONTRACT_ASSERT(offsetof(IrisCamera, CallbackParameter) == 104, "IrisCamera.CallbackParameter");
VIGILUX_CONTRACT_ASSERT(sizeof(IrisCamera) == 112, "IrisCamera is 112 bytes");

/* A module's own build (VIGILUX_IRIS_CAMERA_MODULE) declares its two exports. */
#ifdef VIGILUX_IRIS_CAMERA_MODULE
Y_BEGIN_C_DECLS
__attribute__((visibility("default"))) YResult Initialize(YList* pIrisCameras, IrisCameraCreateProc createIrisCamera);
__attribute__((visibility("default"))) YResult Uninitialize(void);
Y_END_C_DECLS
#endif

#endif
