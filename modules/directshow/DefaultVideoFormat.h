// A capture-device camera's video formats as the module lists them (each distinct
// width, height and rate once, in the device's order) and the default among them:
// 640 x 480 when the device has it (at the rate of the last such format), else the
// largest area, and of equal areas the higher rate.
#pragma once

#include "devices/CameraModule.h"

#include <vector>

namespace directshow {

class VideoFormatChoice {
public:
    // False (and nothing changes) when an equal format was offered before.
    bool offer(const VideoFormat& format);

    const std::vector<VideoFormat>& formats() const { return formats_; }
    // The default, (-1, -1, -1.0) while no format was offered.
    const VideoFormat& defaultFormat() const { return default_; }
    bool hasDefault() const { return default_.Width != -1 || default_.Height != -1; }

private:
    void updateDefault(const VideoFormat& format);

    std::vector<VideoFormat> formats_;
    VideoFormat default_{-1, -1, -1.0f};
};

} // namespace directshow
