// PiXORD IP cameras: the camera list "VidmodPixordIpCameras.ini" of lines "URL
// [comment]" (the URL ends at the first blank or tab), streamed from the URL in the
// PiXORD request form.
#pragma once

#include "modules/rtsp/RtspCamera.h"

extern const RtspCameraProfile PixordProfile;
