// Frames of the fetched test videos as the face extractor takes them: decoded by
// ffmpeg_decode.h (numbered from 0 in presentation order) and turned into 8-bit
// grayscale images by the image library. The cluster-table trainer, the
// recognition-quality benchmark and the media tests read video faces this way. Free of
// GoogleTest.
#pragma once

#include "images/YImage.h"
#include "support/ffmpeg_decode.h"

#include <string>
#include <vector>

namespace ytest {

// The frame as a new 8-bit grayscale image (the caller frees it with YObjectFree); a
// failure returns the YResult of the conversion.
YResult grayscaleImageOf(const BgrFrame& frame, HYImage* pImage);

// count consecutive frames from frame first of the video (relative to the media
// folder), as new grayscale images that the caller frees; fewer when the video ends
// sooner. Throws std::runtime_error when the video cannot be decoded or converted.
std::vector<HYImage> grayscaleVideoFrames(const std::string& video, int64_t first, int count);

} // namespace ytest
