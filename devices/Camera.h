/* Cameras: their ids and video formats, capture and frames, and their parameters.
 *
 * Cameras come from camera modules (devices/CameraModule.h) and belong to the camera
 * manager (devices/CameraMan.h): a camera lives from its module's Initialize until the
 * manager's last release, and freeing its handle does nothing.
 *
 * Every function clears the calling thread's error record on entry, checks the handle
 * first (NULL: -11 "hCamera is NULL"; another type: -10 "hCamera type is not the one
 * that is expected") and records what fails. A failing slot's result is returned
 * unchanged, recorded with the code's default message (the module's own text stays in
 * the module).
 *
 * Threads: the thread that reads frames is the only one that calls CameraGetFrame; start
 * and stop run on the thread that controls capture. The mirror flags may change on any
 * thread while frames are read: each frame is flipped by the flags read after the module
 * delivered it.
 *
 * Parameters (YObjectGetParameterW and friends; core/YParameters.h):
 *   10200 MirrorHorizontal, 10201 MirrorVertical (boolean): flip every frame; default 0
 *   10301 AutomaticSettings (boolean), 10410 Gain, 10420 Exposure (uint32): the
 *         module's controls, -6 "Operation is not supported" without them
 *   10411 GainMin, 10412 GainMax, 10421 ExposureMin, 10422 ExposureMax (uint32,
 *         read-only): the module's bounds
 *   10501 IP_UserName, 10502 IP_Password, 10503 IP_ChannelId, 10504 IP_ChannelName,
 *         10601 Video_FileName (string): settings that modules read; default none. The
 *         password is write-only: it reads back as the empty string, and the stored
 *         copy is wiped when it is replaced, reset or freed.
 *   10602 Video_DropFrames (boolean): default 1
 * While a camera captures only the mirror flags, AutomaticSettings, Gain and Exposure
 * may be set (any other: -7 "Cannot set parameter while camera is capturing"). A reset
 * stops a capturing camera first and keeps its video format. */
#ifndef VIGILUX_DEVICES_CAMERA_H
#define VIGILUX_DEVICES_CAMERA_H

#include "core/YParameters.h"
#include "devices/CameraModule.h"

#define CAMERA_PARAMETER_MIRROR_HORIZONTAL 10200
#define CAMERA_PARAMETER_MIRROR_VERTICAL 10201
#define CAMERA_PARAMETER_AUTOMATIC_SETTINGS 10301
#define CAMERA_PARAMETER_GAIN 10410
#define CAMERA_PARAMETER_GAIN_MIN 10411
#define CAMERA_PARAMETER_GAIN_MAX 10412
#define CAMERA_PARAMETER_EXPOSURE 10420
#define CAMERA_PARAMETER_EXPOSURE_MIN 10421
#define CAMERA_PARAMETER_EXPOSURE_MAX 10422
#define CAMERA_PARAMETER_IP_USER_NAME 10501
#define CAMERA_PARAMETER_IP_PASSWORD 10502
#define CAMERA_PARAMETER_IP_CHANNEL_ID 10503
#define CAMERA_PARAMETER_IP_CHANNEL_NAME 10504
#define CAMERA_PARAMETER_VIDEO_FILE_NAME 10601
#define CAMERA_PARAMETER_VIDEO_DROP_FRAMES 10602

Y_BEGIN_C_DECLS

HYType CameraTypeDescriptor(void);

/* The id's length in characters; with a buffer (sized length + 1) also the id and its
 * terminator. The narrow form converts to the system code page. */
YResult CameraGetIdW(HCamera hCamera, YWChar* szValue);
YResult CameraGetIdA(HCamera hCamera, char* szValue);

/* The number of video formats; with an array (sized by that number) also every format,
 * in the module's order. */
YResult CameraGetVideoFormats(HCamera hCamera, VideoFormat* arVideoFormats);
/* The current format, after the module refreshed it when it can. */
YResult CameraGetCurrentVideoFormat(HCamera hCamera, VideoFormat* pVideoFormat);
/* Chooses one of the camera's formats (the same 12 bytes; else -6 "Selecting a video
 * format that is not present in available video formats is not supported") while it does
 * not capture (-7 "Cannot change camera video format while capturing"). Choosing the
 * current format again tells the module nothing. */
YResult CameraSetCurrentVideoFormat(HCamera hCamera, const VideoFormat* pVideoFormat);

YResult CameraIsCapturing(HCamera hCamera, YBool* pValue);
/* -7 when already capturing; the camera captures only after the module started it. */
YResult CameraStartCapturing(HCamera hCamera);
/* 0 for a camera that does not capture; otherwise the camera stops even when the module
 * reports a failure, which is returned. */
YResult CameraStopCapturing(HCamera hCamera);
/* The next frame, mirrored as the flags say, owned by the caller (YObjectFree). 0 with a
 * NULL image at the end of the stream; -7 "Capturing is not started" while stopped; a
 * negative result when no frame came within about a second. A failed mirror returns its
 * result and leaves the unmirrored image in *pHImage for the caller to free. */
YResult CameraGetFrame(HCamera hCamera, HYImage* pHImage);

Y_END_C_DECLS

#endif
