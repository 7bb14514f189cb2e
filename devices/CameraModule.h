/* The camera-module contract: the one header of the device manager that camera modules
 * include, in C or C++.
 *
 * A camera module is a shared library named "Vidmod" + name + ".so" in the folder
 * "Vidmod" beside the program. The program loads every such module at the camera
 * manager's first reference and calls its Initialize, which creates the module's cameras
 * through createCamera, fills their fields and slots and appends them to the host's
 * camera list. From then on the host drives each camera through its slots; the last
 * reference frees every camera (FreeCamera runs), then calls each module's Uninitialize
 * and unloads it.
 *
 * Host and module are built apart and each carries its own copy of the core and image
 * libraries, so the layout below is fixed field by field and the two sides meet only
 * through it:
 * - A module never runs its own core on host objects: it fills fields, appends handles
 *   to the camera list (a list that never grows: room for 16 cameras in all, so an
 *   append to a full list is refused and nothing moves) and keeps its own storage in
 *   VideoFormats. Memory never changes sides: each side frees only what it allocated.
 *   Frame pixels cross only by copy, through createImage.
 * - A module appends a camera only while the list's Count is below its Capacity. A
 *   camera that it created but had not appended when Initialize returned is freed by
 *   the host at once (its FreeCamera runs when the slot is set).
 * - A negative Initialize means the module is not usable: the host frees the cameras
 *   that this call appended (their FreeCamera runs) and unloads the module without
 *   calling Uninitialize, so a failing Initialize first releases what it holds
 *   globally.
 * - While Initialize runs, the working directory is the module's folder, so a module
 *   finds its data files by bare name.
 * - Every export and every slot catches all exceptions: none may leave the module.
 * - GetFrame returns within about one second: a frame, end of stream, or a negative
 *   result when no frame came. StopCapturing and FreeCamera make a GetFrame that waits
 *   on another thread return at once.
 * - FreeCamera and Uninitialize return only after every thread that the module runs for
 *   that camera, or at all, has ended. FreeCamera releases a camera whatever its state,
 *   capturing included.
 * - Uninitialize leaves the module as it was freshly loaded: the system may keep the
 *   library mapped after the host unloads it, and the next load then finds its globals
 *   as Uninitialize left them.
 *
 * Modules are compiled with hidden visibility and export exactly Initialize and
 * Uninitialize (vigilux_camera_module() in cmake/VigiluxTargets.cmake does both). */
#ifndef VIGILUX_DEVICES_CAMERAMODULE_H
#define VIGILUX_DEVICES_CAMERAMODULE_H

#include "core/YList.h"
#include "core/YObject.h"
#include "images/YImage.h"

#include <stddef.h>

/* One video mode. The IP camera modules list -1, -1, -1.0 for a mode that the stream
 * decides. Modes are compared as their 12 bytes. */
typedef struct VideoFormat_ {
    YInt32 Width;     /* pixels */
    YInt32 Height;    /* pixels */
    YSingle FrameRate; /* frames per second */
} VideoFormat;

/* The handle of a Camera: the address of its instance. */
typedef HYObject HCamera;

/* The host's image factory (YImageCreateFromData): copies height rows of the module's
 * pixels (row y at pixels + y * srcStride) into a new host image of the pixel format;
 * stride 0 gives the smallest stride of the new image; resolutions in pixels per inch.
 * The module keeps its buffer. ypfRgb and ypfGrayscale are the formats cameras deliver. */
typedef YResult (*CameraCreateImageProc)(YPixelFormat pixelFormat, YUInt32 width, YUInt32 height, YUInt32 stride,
                                         YSingle horzResolution, YSingle vertResolution, YInt32 srcStride,
                                         const void* pixels, HYImage* pHImage);

/* The host's camera factory, passed to Initialize: a new empty camera, its own owner,
 * with both mirror flags 0, no strings and Video_DropFrames 1. On failure the handle is
 * NULL and the result negative. */
typedef YResult (*CameraCreateProc)(HCamera* ppCamera);

/* Slots that take the camera. */
typedef YResult (*CameraProc)(HCamera hCamera);
/* GetFrame: deliver the next frame as a new host image through createImage into
 * *pHImage and return 0; return 0 leaving *pHImage NULL at the end of the stream; return
 * a negative result when no frame could be had. */
typedef YResult (*CameraGetFrameProc)(HCamera hCamera, HYImage* pHImage, CameraCreateImageProc createImage);
/* Slots of the camera's controls; they take ModuleData and a pointer to the value. */
typedef YResult (*CameraBoolProc)(void* moduleData, YBool* pValue);
typedef YResult (*CameraUInt32Proc)(void* moduleData, YUInt32* pValue);

/* The camera object: a core object of the type "Camera", created by the host and filled
 * by a module. */
typedef struct Camera_ {
    YObject base;             /* type and owner; the camera is its own owner */
    YWChar* Id;               /* module's: the camera's name, the key of lookups by id */
    YList VideoFormats;       /* of VideoFormat; module's storage, the host reads Count and Items */
    void* ModuleData;         /* module's per-camera block; first argument of the control slots */
    YBool IsCapturing;        /* host's: set after StartCapturing succeeded, cleared before StopCapturing */
    VideoFormat CurrentVideoFormat; /* set by the module at creation, changed by the host */
    YBool MirrorHorizontal;   /* host's: every frame is flipped left to right */
    YBool MirrorVertical;     /* host's: every frame is flipped top to bottom */
    YWChar* IP_UserName;      /* host's strings, NULL when not set; IP camera modules read them */
    YWChar* IP_Password;
    YWChar* IP_ChannelId;
    YWChar* IP_ChannelName;
    YWChar* Video_FileName;   /* host's: the file that the video-file module plays */
    YBool Video_DropFrames;   /* host's: 1 after every reset */

    /* Slots, filled by the module; an empty slot is NULL. Every module fills the first
     * four; the host never calls the module in any other way. */
    CameraProc StartCapturing;
    CameraProc StopCapturing;
    CameraGetFrameProc GetFrame;
    CameraProc FreeCamera; /* frees the module's fields of this camera; result not read */
    CameraProc RefreshCurrentVideoFormat; /* before the host reports CurrentVideoFormat */
    CameraProc CurrentVideoFormatChanged; /* after the host stored a new CurrentVideoFormat */
    CameraBoolProc GetAutomaticSettings;
    CameraBoolProc SetAutomaticSettings;
    CameraUInt32Proc GetGain;
    CameraUInt32Proc SetGain;
    CameraUInt32Proc GetGainMin;
    CameraUInt32Proc GetGainMax;
    CameraUInt32Proc GetExposure;
    CameraUInt32Proc SetExposure;
    CameraUInt32Proc GetExposureMin;
    CameraUInt32Proc GetExposureMax;
} Camera;

/* The exports of a module. Initialize receives the host's camera list (of HCamera) and
 * createCamera; a negative result means the module is not usable. Uninitialize releases
 * what the module holds globally; its result is not read. */
typedef YResult (*CameraModuleInitializeProc)(YList* pDevices, CameraCreateProc createCamera);
typedef YResult (*CameraModuleUninitializeProc)(void);

/* The layout binds both sides: any change here breaks every module built before it. */
#ifdef __cplusplus
#define VIGILUX_CONTRACT_ASSERT(condition, message) static_assert(condition, message)
#else
#define VIGILUX_CONTRACT_ASSERT(condition, message) _Static_assert(condition, message)
#endif

VIGILUX_CONTRACT_ASSERT(sizeof(VideoFormat) == 12, "VideoFormat is 12 bytes");
VIGILUX_CONTRACT_ASSERT(sizeof(void*) == 8, "the contract is laid out for 64-bit pointers");
VIGILUX_CONTRACT_ASSERT(sizeof(YList) == 32, "YList is five int32 and a pointer");
VIGILUX_CONTRACT_ASSERT(offsetof(Camera, base) == 0, "Camera.base");
VIGILUX_CONTRACT_ASSERT(offsetof(Camera, Id) == 16, "Camera.Id");
VIGILUX_CONTRACT_ASSERT(offsetof(Camera, VideoFormats) == 24, "Camera.VideoFormats");
VIGILUX_CONTRACT_ASSERT(offsetof(Camera, ModuleData) == 56, "Camera.ModuleData");
VIGILUX_CONTRACT_ASSERT(offsetof(Camera, IsCapturing) == 64, "Camera.IsCapturing");
VIGILUX_CONTRACT_ASSERT(offsetof(Camera, CurrentVideoFormat) == 68, "Camera.CurrentVideoFormat");
VIGILUX_CONTRACT_ASSERT(offsetof(Camera, MirrorHorizontal) == 80, "Camera.MirrorHorizontal");
VIGILUX_CONTRACT_ASSERT(offsetof(Camera, MirrorVertical) == 84, "Camera.MirrorVertical");
VIGILUX_CONTRACT_ASSERT(offsetof(Camera, IP_UserName) == 88, "Camera.IP_UserName");
VIGILUX_CONTRACT_ASSERT(offsetof(Camera, IP_Password) == 96, "Camera.IP_Password");
VIGILUX_CONTRACT_ASSERT(offsetof(Camera, IP_ChannelId) == 104, "Camera.IP_ChannelId");
VIGILUX_CONTRACT_ASSERT(offsetof(Camera, IP_ChannelName) == 112, "Camera.IP_ChannelName");
VIGILUX_CONTRACT_ASSERT(offsetof(Camera, Video_FileName) == 120, "Camera.Video_FileName");
VIGILUX_CONTRACT_ASSERT(offsetof(Camera, Video_DropFrames) == 128, "Camera.Video_DropFrames");
VIGILUX_CONTRACT_ASSERT(offsetof(Camera, StartCapturing) == 136, "Camera.StartCapturing");
VIGILUX_CONTRACT_ASSERT(offsetof(Camera, StopCapturing) == 144, "Camera.StopCapturing");
VIGILUX_CONTRACT_ASSERT(offsetof(Camera, GetFrame) == 152, "Camera.GetFrame");
VIGILUX_CONTRACT_ASSERT(offsetof(Camera, FreeCamera) == 160, "Camera.FreeCamera");
VIGILUX_CONTRACT_ASSERT(offsetof(Camera, RefreshCurrentVideoFormat) == 168, "Camera.RefreshCurrentVideoFormat");
VIGILUX_CONTRACT_ASSERT(offsetof(Camera, CurrentVideoFormatChanged) == 176, "Camera.CurrentVideoFormatChanged");
VIGILUX_CONTRACT_ASSERT(offsetof(Camera, GetAutomaticSettings) == 184, "Camera.GetAutomaticSettings");
VIGILUX_CONTRACT_ASSERT(offsetof(Camera, SetAutomaticSettings) == 192, "Camera.SetAutomaticSettings");
VIGILUX_CONTRACT_ASSERT(offsetof(Camera, GetGain) == 200, "Camera.GetGain");
VIGILUX_CONTRACT_ASSERT(offsetof(Camera, SetGain) == 208, "Camera.SetGain");
VIGILUX_CONTRACT_ASSERT(offsetof(Camera, GetGainMin) == 216, "Camera.GetGainMin");
VIGILUX_CONTRACT_ASSERT(offsetof(Camera, GetGainMax) == 224, "Camera.GetGainMax");
VIGILUX_CONTRACT_ASSERT(offsetof(Camera, GetExposure) == 232, "Camera.GetExposure");
VIGILUX_CONTRACT_ASSERT(offsetof(Camera, SetExposure) == 240, "Camera.SetExposure");
VIGILUX_CONTRACT_ASSERT(offsetof(Camera, GetExposureMin) == 248, "Camera.GetExposureMin");
VIGILUX_CONTRACT_ASSERT(offsetof(Camera, GetExposureMax) == 256, "Camera.GetExposureMax");
VIGILUX_CONTRACT_ASSERT(sizeof(Camera) == 264, "Camera is 264 bytes");

/* A module's own build (VIGILUX_CAMERA_MODULE) declares its two exports. */
#ifdef VIGILUX_CAMERA_MODULE
Y_BEGIN_C_DECLS
__attribute__((visibility("default"))) YResult Initialize(YList* pDevices, CameraCreateProc createCamera);
__attribute__((visibility("default"))) YResult Uninitialize(void);
Y_END_C_DECLS
#endif

#endif
