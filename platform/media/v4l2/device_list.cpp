#include "platform/media/v4l2/device_list.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace media::v4l2 {

namespace {

std::optional<CaptureDevice> captureDeviceAt(V4l2Io& io, const std::string& path) {
    const DeviceFile device = DeviceFile::open(io, path);
    if (!device.valid())
        return std::nullopt;
    v4l2_capability capability{};
    if (device.ioctl(VIDIOC_QUERYCAP, &capability) != 0)
        return std::nullopt;
    if ((nodeCapabilities(capability) & V4L2_CAP_VIDEO_CAPTURE) == 0)
        return std::nullopt;
    const char* card = reinterpret_cast<const char*>(capability.card);
    // The card field need not end in a terminator when the name fills it.
    return CaptureDevice{path, std::string(card, ::strnlen(card, sizeof capability.card))};
}

} // namespace

uint32_t nodeCapabilities(const v4l2_capability& capability) {
    return (capability.capabilities & V4L2_CAP_DEVICE_CAPS) != 0 ? capability.device_caps : capability.capabilities;
}

std::vector<CaptureDevice> enumerateCaptureDevices(V4l2Io& io) {
    std::vector<std::string> nodes = io.videoNodes();
    std::erase_if(nodes, [](const std::string& path) { return videoNodeNumber(path) < 0; });
    std::sort(nodes.begin(), nodes.end(),
              [](const std::string& a, const std::string& b) { return videoNodeNumber(a) < videoNodeNumber(b); });
    std::vector<CaptureDevice> devices;
    for (const std::string& path : nodes) {
        if (std::optional<CaptureDevice> device = captureDeviceAt(io, path))
            devices.push_back(std::move(*device));
    }
    return devices;
}

} // namespace media::v4l2
