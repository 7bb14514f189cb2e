// The utilities every grabber offers alike: the high-resolution counter, new frames and
// the media layer's per-thread initialisation.
#pragma once

#include "modules/capture/GrabberInterfaces.h"

namespace capture {

class GrabberUtilities : public IVideoGrabber2Utilities {
public:
    int64_t GetPerformanceCounter() override;
    int64_t GetPerformanceFrequency() override;
    IFrameImageData* NewFrame() override;
    int InitializeCom(int flag) override;
    int UninitializeCom(int flag) override;

protected:
    ~GrabberUtilities() = default;
};

} // namespace capture
