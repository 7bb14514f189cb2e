/*
 * Describes this camera type purely as data for the shared RTSP camera code.
 */
#include "modules/pixord/PixordProfile.h"

namespace {

const char* const pixordLists[] = {"VidmodPixordIpCameras.ini", "~/.VidmodPixord/VidmodPixordIpCameras.ini",
                                   "/etc/VidmodPixordIpCameras.ini"};

} // namespace

// The 3 is the number of entries in pixordLists and must change with them.
const RtspCameraProfile PixordProfile = {
    pixordLists, 3, "rtsp://", 0, 1, "", "PiXORD", RtspForm::pixord, nullptr, nullptr, RtspCameraTextMax, nullptr, nullptr,
};
