/*
 * Fills in the constant profile through which the shared RTSP camera code serves this camera type.
 */
#include "modules/axis/AxisProfile.h"

namespace {

const char* const axisLists[] = {"VidmodAxisIpCameras.ini", "~/.VidmodAxis/VidmodAxisIpCameras.ini",
                                 "/etc/VidmodAxisIpCameras.ini"};

} // namespace

// The 3 is the number of entries in axisLists and must change with it.
const RtspCameraProfile AxisProfile = {
    axisLists, 3, "rtsp://", 2, 2, "/axis-media/media.amp", "Axis", RtspForm::axis, nullptr, nullptr, RtspCameraTextMax, nullptr, nullptr,
};
