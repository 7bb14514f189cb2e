// Starting, stopping and pulling frames from a capture-device camera's capturer.
#include "modules/directshow/DirectShowSlots.h"

#include "core/YCheck.h"
#include "modules/common/CameraFields.h"
#include "modules/common/CameraFrame.h"
#include "modules/common/ModuleGuard.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace directshow {

namespace {

std::atomic<int> pollInterval{FramePolling{}.intervalMilliseconds};
std::atomic<int> pollTries{FramePolling{}.tries};

// The capturer's status for "no frame set within the wait": worth asking again.
constexpr int noFrameSetYet = capture::capturerNoFrames;

YResult startCapturing(Camera* camera)
{
    DirectShowCameraData* block = blockOf(camera);
    const VideoFormat& format = camera->CurrentVideoFormat;
    const int deviceIds[1] = {block->deviceIndex};
    try {
        block->capturer->Setup(1, deviceIds, format.FrameRate, format.Width, format.Height);
    } catch (...) {
        return y::raise(Y_ERROR_FAILED, L"Could not create capturer");
    }
    if (block->capturer->Start()) {
        // The setup goes with the failed start, so that the next start begins afresh.
        block->capturer->Teardown();
        return y::raise(Y_ERROR_FAILED, L"Could not start capturer");
    }
    // A device that refuses its automatic controls still captures.
    applySettings(block, block->automaticSettings);
    return Y_OK;
}

// Waits for the capturer's next frame set: it fails at once when the capturer reports
// anything but "not yet", and after the last try.
YResult waitForFrameSet(capture::ICapturer2* capturer)
{
    const int tries = pollTries.load();
    const auto interval = std::chrono::milliseconds(pollInterval.load());
    for (int attempt = 1; capturer->GrabFrameSet(); ++attempt) {
        std::this_thread::sleep_for(interval);
        if (attempt >= tries || capturer->GetLastError() != noFrameSetYet)
            return y::raise(Y_ERROR_FAILED, L"Failed to retrieve a frame after 100 tries");
    }
    return Y_OK;
}

YResult getFrame(Camera* camera, HYImage* pHImage, CameraCreateImageProc createImage)
{
    Y_CHECK_NOT_NULL(pHImage);
    Y_CHECK_NOT_NULL(createImage);
    *pHImage = nullptr;
    capture::ICapturer2* capturer = blockOf(camera)->capturer;
    Y_RETURN_IF_FAILED(waitForFrameSet(capturer));
    if (capturer->GetFrameFormat(0, 0) == nullptr) {
        capturer->ReleaseFrameSet();
        return y::raise(Y_ERROR_FAILED, L"Some fatal error retrieving captured frame");
    }
    const YResult result = CameraDeliverImage(capturer->GetFrameImage(0, 0), pHImage, createImage);
    capturer->ReleaseFrameSet();
    if (result < 0) YErrorAppendFrame(__func__, L"" __FILE__, __LINE__);
    return result < 0 ? result : Y_OK;
}

} // namespace

void setFramePollingForTesting(const FramePolling& polling)
{
    pollInterval = polling.intervalMilliseconds;
    pollTries = polling.tries;
}

YResult stopCapturing(Camera* camera)
{
    capture::ICapturer2* capturer = blockOf(camera)->capturer;
    if (capturer->Stop()) return y::raise(Y_ERROR_FAILED);
    capturer->Teardown();
    return Y_OK;
}

YResult DirectShowStartCapturing(HCamera hCamera)
{
    YErrorClear();
    return ModuleGuarded([&] {
        ComScope com;
        return startCapturing(CameraOf(hCamera));
    });
}

YResult DirectShowStopCapturing(HCamera hCamera)
{
    YErrorClear();
    return ModuleGuarded([&] {
        ComScope com;
        return stopCapturing(CameraOf(hCamera));
    });
}

YResult DirectShowGetFrame(HCamera hCamera, HYImage* pHImage, CameraCreateImageProc createImage)
{
    YErrorClear();
    return ModuleGuarded([&] { return getFrame(CameraOf(hCamera), pHImage, createImage); });
}

} // namespace directshow
