/*
 * Turns a 24-bit bitmap header into a plane description; callers ask describable first, because
 * planeFormatOf narrows sizes without checking them.
 */
#include "modules/capture/SampleFrames.h"

namespace capture {

namespace {

int64_t absoluteHeight(const media::BITMAPINFOHEADER& header)
{
    // Widened before negation, since the lowest 32-bit height has no positive 32-bit counterpart.
    return header.biHeight < 0 ? -static_cast<int64_t>(header.biHeight) : header.biHeight;
}

} // namespace

FramePlaneFormat planeFormatOf(const media::BITMAPINFOHEADER& header)
{
    const int64_t height = absoluteHeight(header);
    // Width 5 gives 15 bytes of pixels; 15 + 3 = 18 is cut to 16, leaving 1 byte of padding.
    const int64_t stride = (static_cast<int64_t>(header.biWidth) * 3 + 3) & ~int64_t{3};
    FramePlaneFormat plane{};
    plane.width = static_cast<uint16_t>(header.biWidth);
    plane.height = static_cast<uint16_t>(height);
    plane.stride = static_cast<uint16_t>(stride);
    plane.padding = static_cast<uint16_t>(stride - static_cast<int64_t>(header.biWidth) * 3);
    plane.bitCount = static_cast<uint8_t>(header.biBitCount);
    plane.one = 1;
    plane.planes = static_cast<uint8_t>(header.biPlanes);
    plane.bottomUp = header.biHeight > 0 ? 1 : 0;
    plane.imageSize = static_cast<uint32_t>(stride * height);
    plane.xPelsPerMeter = static_cast<uint32_t>(header.biXPelsPerMeter);
    plane.yPelsPerMeter = static_cast<uint32_t>(header.biYPelsPerMeter);
    return plane;
}

bool describable(const media::BITMAPINFOHEADER& header)
{
    const int64_t height = absoluteHeight(header);
    return header.biWidth > 0 && header.biWidth <= maxPlaneWidth && height > 0 && height <= maxPlaneHeight;
}

} // namespace capture
