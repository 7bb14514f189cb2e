#include "modules/directshow/DefaultVideoFormat.h"

#include <algorithm>
#include <cstdint>

namespace directshow {

namespace {

constexpr YInt32 preferredWidth = 640;
constexpr YInt32 preferredHeight = 480;

bool isPreferredSize(const VideoFormat& format)
{
    return format.Width == preferredWidth && format.Height == preferredHeight;
}

int64_t areaOf(const VideoFormat& format)
{
    return static_cast<int64_t>(format.Width) * format.Height;
}

} // namespace

bool VideoFormatChoice::offer(const VideoFormat& format)
{
    const bool listed = std::any_of(formats_.begin(), formats_.end(), [&](const VideoFormat& other) {
        return other.Width == format.Width && other.Height == format.Height && other.FrameRate == format.FrameRate;
    });
    if (listed) return false;
    formats_.push_back(format);
    updateDefault(format);
    return true;
}

// 640 x 480 wins over every other size once met; a later 640 x 480 format brings its
// rate. Among the other sizes the largest area wins, and of equal areas the higher rate.
// The unset default (-1 x -1) has area 1, so any real size replaces it.
void VideoFormatChoice::updateDefault(const VideoFormat& format)
{
    if (isPreferredSize(format)) {
        default_.Width = preferredWidth;
        default_.Height = preferredHeight;
        if (format.FrameRate > -1.0f) default_.FrameRate = format.FrameRate;
        return;
    }
    if (isPreferredSize(default_)) return;
    if (areaOf(format) > areaOf(default_)) {
        default_ = format;
    } else if (areaOf(format) == areaOf(default_) && format.FrameRate > default_.FrameRate) {
        default_.FrameRate = format.FrameRate;
    }
}

} // namespace directshow
