// The capture devices present: the video nodes that offer video capture, in node order
// (video2 before video10), each with the card name the driver reports.
#pragma once

#include "platform/media/v4l2/v4l2_io.h"

#include <linux/videodev2.h>

#include <cstdint>
#include <string>
#include <vector>

namespace media::v4l2 {

struct CaptureDevice {
    std::string path;         // "/dev/videoN"
    std::string friendlyName; // the driver's card name: at most 32 bytes, UTF-8 as the driver gives it
};

// The capabilities of the node itself: a driver with several nodes reports what the
// whole device can do in capabilities and what this node does in device_caps.
uint32_t nodeCapabilities(const v4l2_capability& capability);

// Nodes that cannot be opened or queried, and nodes without single-planar video
// capture (metadata, output, radio), are left out.
std::vector<CaptureDevice> enumerateCaptureDevices(V4l2Io& io);

} // namespace media::v4l2
