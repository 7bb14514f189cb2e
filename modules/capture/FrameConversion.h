// The capturer's own frame processing: a grabber's transient frame (24-bit BGR rows as
// the media layer delivers them, possibly bottom-up) becomes a frame that owns its pixels
// as top-down RGB rows, with an image of the image library over them.
#pragma once

#include "modules/capture/FrameImageData.h"

namespace capture {

// Fills destination from source; true when that failed (the frame is then dropped).
// A source whose data is not exactly one plane of height × stride bytes is copied
// unchanged as far as the new buffer holds it, without an image.
bool convertGrabbedFrame(IFrameImageData* destination, IFrameImageData* source);

} // namespace capture
