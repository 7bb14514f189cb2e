// Axis IP cameras: the camera list "VidmodAxisIpCameras.ini" of lines "URL [user name
// [password]]" (the password takes the rest of the line; both are only kept), streamed
// from the URL's "/axis-media/media.amp" in the Axis request form.
#pragma once

#include "modules/rtsp/RtspCamera.h"

extern const RtspCameraProfile AxisProfile;
