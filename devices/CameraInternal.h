// The camera object inside the device manager: creation, reset and freeing, the
// capture state shared with the parameter hooks, and the flags that cross threads.
#pragma once

#include "core/YParameters.h"
#include "devices/Camera.h"

#include "devices/DeviceFlags.h"

Y_BEGIN_C_DECLS

/* A new empty camera, its own owner (the factory that modules receive wraps it). NULL
 * ppCamera: -11 "ppCamera is NULL"; on failure *ppCamera is NULL. */
YResult CameraCreate(HCamera* ppCamera);
/* Stops a capturing camera (a failed stop is returned and nothing else changes), then
 * clears both mirror flags, frees (wiping) the five strings and sets Video_DropFrames to
 * 1. The video format is kept. */
YResult CameraReset(HCamera hCamera);
/* The type's free routine: the module's FreeCamera, then the host's strings and the
 * object. */
void CameraFree(HCamera hCamera);

Y_END_C_DECLS

namespace y::devices {

inline Camera* cameraOf(HCamera hCamera) { return reinterpret_cast<Camera*>(hCamera); }

// The camera type's parameter tree and block (CameraParameters.cpp).
extern const YParameterDescriptor cameraParameterRoot;
extern const YParameterBlock cameraParameterBlock;

// IsCapturing and the mirror flags are read by the thread that takes frames while the
// controlling thread writes them: loadFlag and storeFlag (devices/DeviceFlags.h).

// Records a module's negative result with the code's default message; passes
// success through as 0.
YResult passUpSlotResult(YResult result);

// Stops a camera known to be valid: -6 without a StopCapturing slot, 0 when it does not
// capture, else the flag is cleared before the module stops it.
YResult stopCapturing(Camera* camera);

} // namespace y::devices
