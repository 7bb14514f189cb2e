// Cisco IP cameras: the camera list "VidmodCiscoIpCameras.ini" of lines "URL user-name
// password channel-id channel-name" (the URL an http:// or https:// address of the
// camera's web interface, the channel name taking the rest of the line). A start logs in
// over HTTP for a session id and opens the RTSP session in the Cisco form with it; the
// stop logs out.
#pragma once

#include "modules/rtsp/RtspCamera.h"

extern const RtspCameraProfile CiscoProfile;

// The longest list field kept, in characters.
constexpr size_t CiscoFieldMax = 127;

// The port of the camera's RTSP service (554). Tests in the same process point it at a
// loopback server; the module offers no other way to change it.
void CiscoSetRtspPort(int port);
