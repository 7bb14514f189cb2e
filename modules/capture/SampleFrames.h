// How a grabber describes a 24-bit sample of the tapping filter as a frame: the plane
// format of its bitmap header, and whether the header fits that description at all.
#pragma once

#include "modules/capture/FrameImageData.h"
#include "platform/media/media_type.h"

namespace capture {

// Rows of (width × 3 + 3) rounded down to a multiple of 4 bytes, bottom-up when the
// header's height is positive.
FramePlaneFormat planeFormatOf(const media::BITMAPINFOHEADER& header);

// The header's size fits FramePlaneFormat's 16-bit fields.
bool describable(const media::BITMAPINFOHEADER& header);

} // namespace capture
