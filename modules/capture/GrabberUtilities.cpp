/*
 * Supplies the clock, empty frames and per-thread media layer setup that grabbers share.
 */
#include "modules/capture/GrabberUtilities.h"

#include "modules/capture/PerformanceCounter.h"
#include "platform/media/com.h"

#include <new>

namespace capture {

int64_t GrabberUtilities::GetPerformanceCounter()
{
    return performanceCounter();
}

int64_t GrabberUtilities::GetPerformanceFrequency()
{
    return performanceFrequency;
}

IFrameImageData* GrabberUtilities::NewFrame()
{
    return new (std::nothrow) FrameImageData;
}

int GrabberUtilities::InitializeCom(int flag)
{
    // Only the low byte counts: 1 skips the call, 0x100 does not.
    if ((flag & 0xFF) != 0) return 0;
    // An already initialised thread also counts as success and needs its own UninitializeCom.
    return media::FAILED(media::CoInitialize(nullptr)) ? 1 : 0;
}

int GrabberUtilities::UninitializeCom(int flag)
{
    if ((flag & 0xFF) == 0) media::CoUninitialize();
    return 0;
}

} // namespace capture
