// The reader's instance and the frame arithmetic of opening.
#pragma once

#include "modules/capture/ICapturer2.h"
#include "modules/capture/file/FileInterfaces.h"
#include "modules/videofile/YVideoReader.h"

#include <cstdint>
#include <optional>

namespace videofile {

struct VideoReader {
    YObject base;
    capture::IBCommonObj* capturer;
    capture::IBCommonObj* fileCapturer;
    capture::ICapturer2* capture;
    capture::IFileCapturerConfig* files; // NULL: no file was set
    YUInt32 frameCount;
    YInt32 width;
    YInt32 height;
    YDouble frameRate; // as the file reports it, not snapped
    YInt32 fileIndex;
    YUInt32 nextFrame; // the frame the next suspended-mode step shows
};

inline VideoReader* readerOf(HYVideoReader handle)
{
    return reinterpret_cast<VideoReader*>(handle);
}

// Rates within 0.001 of a whole number count as that number (containers store 25 fps
// as 25.0004 and the like); 29.97 stays as it is.
double snapFrameRate(float rate);

// The number of frames of a file of duration (100 ns units) at the snapped rate,
// rounded up; nothing when that is not a count in 0 .. 4294967295.
std::optional<YUInt32> frameCountOf(int64_t duration, double snappedRate);

// Where frame n of a file at rate (unsnapped) starts, in 100 ns units.
int64_t framePosition(YUInt32 frame, double rate);

} // namespace videofile
