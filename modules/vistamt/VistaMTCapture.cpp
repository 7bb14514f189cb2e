// Capture: the start that opens the device, writes its controls and starts the capture
// thread; the thread that reads frames into the one image; the frame request that takes
// each frame; and the stop that ends it all.
//
// The image passes between the capture thread and the frame request through two events:
// bufferFree (the thread may write it) and frameReady (a frame waits in it), so the
// device is read only once the previous frame was taken. The image is freed only after
// the thread was joined, under imageMutex so that no frame request is reading it.
#include "modules/vistamt/VistaMTCamera.h"

#include "core/YCheck.h"
#include "modules/common/CameraFields.h"
#include "modules/common/CameraFrame.h"
#include "modules/common/ModuleGuard.h"
#include "images/YImageFlip.h"
#include "platform/vendor/vcimt.h"

#include <cstdint>

namespace y::vistamt {

namespace {


constexpr YInt32 acquisitionControl = VC_CONTROL_ACQUISITION;
constexpr YInt32 streamControl = VC_CONTROL_STREAM;

YResult openDevice()
{
    if (VcOpen() != 0) return y::raise(Y_ERROR_FAILED, L"Failed to open the device for capturing");
    return Y_OK;
}

// Ends the capture thread and releases the image; the device stays open.
void endCaptureThread(VistaMTCamera* data)
{
    data->stopEvent.set();
    // A thread waiting for the buffer wakes, sees the stop and ends.
    data->bufferFree.set();
    if (data->captureThread.joinable()) data->captureThread.join();
    std::lock_guard<std::mutex> lock(data->imageMutex);
    data->captureEnded = true;
    // A frame request waiting on another thread returns at once.
    data->frameReady.set();
    YObjectFree(data->image);
    data->image = nullptr;
}

YResult startCaptureThread(VistaMTCamera* data, const VideoFormat& format)
{
    data->stopEvent.reset();
    data->frameReady.reset();
    data->bufferFree.set();
    data->captureEnded = false;
    const YUInt32 width = static_cast<YUInt32>(format.Width), height = static_cast<YUInt32>(format.Height);
    {
        std::lock_guard<std::mutex> lock(data->imageMutex);
        Y_RETURN_IF_FAILED(YImageCreate(ypfRgb, width, height, width * 3, 0, 0, &data->image));
    }
    try {
        data->captureThread = std::thread(VistaMTCaptureThread, data);
    } catch (const std::system_error&) {
        endCaptureThread(data);
        return y::raise(Y_ERROR_FAILED);
    }
    return Y_OK;
}

YResult startCapturing(Camera* camera)
{
    VistaMTCamera* data = dataOf(camera);
    if (data->capturing) return y::raise(Y_ERROR_FAILED, L"Device is already capturing");
    Y_RETURN_IF_FAILED(openDevice());
    YResult result = [&]() -> YResult {
        if (readControl(acquisitionControl) != 0) return y::raise(Y_ERROR_FAILED, L"Device is already capturing");
        const VideoFormat format = camera->CurrentVideoFormat;
        if (format.Width <= 0 || format.Height <= 0) return y::raiseInvalid(L"CurrentVideoFormat");
        data->window[0] = data->window[2] = format.Width;
        data->window[1] = data->window[3] = format.Height;
        writeControl(streamControl, 1);
        VistaMTApplyControls(data);
        VistaMTApplyWindowControls(data);
        Y_RETURN_IF_FAILED(startCaptureThread(data, format));
        VistaMTApplyExposureMode(data, data->automaticSettings);
        return Y_OK;
    }();
    if (result < 0) {
        VcClose();
        return result;
    }
    data->capturing = true;
    return Y_OK;
}

void stopCapturing(VistaMTCamera* data)
{
    if (!data->capturing) return;
    endCaptureThread(data);
    writeControl(acquisitionControl, 0);
    writeControl(129, 0);
    writeControl(streamControl, 0);
    VcClose();
    data->capturing = false;
}

// B, G, R to R, G, B in place, row by row.
void swapRedAndBlue(uint8_t* pixels, YUInt32 width, YUInt32 height, YUInt32 stride)
{
    for (YUInt32 y = 0; y < height; ++y) {
        uint8_t* pixel = pixels + static_cast<size_t>(y) * stride;
        for (YUInt32 x = 0; x < width; ++x, pixel += 3) std::swap(pixel[0], pixel[2]);
    }
}

YResult takeFrame(VistaMTCamera* data, HYImage* pHImage, CameraCreateImageProc createImage)
{
    void* pixels = nullptr;
    YUInt32 width = 0, height = 0, stride = 0;
    Y_RETURN_IF_FAILED(YImageGetPixels(data->image, &pixels));
    Y_RETURN_IF_FAILED(YImageGetWidth(data->image, &width));
    Y_RETURN_IF_FAILED(YImageGetHeight(data->image, &height));
    Y_RETURN_IF_FAILED(YImageGetStride(data->image, &stride));
    swapRedAndBlue(static_cast<uint8_t*>(pixels), width, height, stride);
    return CameraDeliverImage(data->image, pHImage, createImage);
}

YResult getFrame(VistaMTCamera* data, HYImage* pHImage, CameraCreateImageProc createImage)
{
    Y_CHECK_NOT_NULL(pHImage);
    Y_CHECK_NOT_NULL(createImage);
    *pHImage = nullptr;
    if (!data->frameReady.wait(frameWait)) return y::raise(Y_ERROR_IO, L"No frame arrived from the device in time");
    std::lock_guard<std::mutex> lock(data->imageMutex);
    if (data->captureEnded || data->image == nullptr) {
        // Passed on, so that every later request also returns at once.
        data->frameReady.set();
        return y::raise(Y_ERROR_FAILED, L"The device delivers no more frames");
    }
    YResult result = takeFrame(data, pHImage, createImage);
    data->bufferFree.set();
    return result;
}

} // namespace

void VistaMTCaptureThread(VistaMTCamera* data)
{
    // The image lives until this thread was joined.
    void* pixels = nullptr;
    YUInt32 width = 0, height = 0;
    bool usable = YImageGetPixels(data->image, &pixels) >= 0 && YImageGetWidth(data->image, &width) >= 0 &&
                  YImageGetHeight(data->image, &height) >= 0;
    const uint32_t size = width * height * 3;
    for (;;) {
        data->bufferFree.wait();
        if (data->stopEvent.tryTake()) return;
        uint32_t returned = 0;
        if (!usable || VcGetImage(pixels, size, &returned) != 0 || YImageFlipVertically(data->image) < 0) {
            data->captureEnded = true;
            data->bufferFree.set();
            data->frameReady.set();
            return;
        }
        data->frameReady.set();
        if (data->stopEvent.wait(data->captureWait)) return;
    }
}

extern "C" YResult VistaMTStartCapturing(HCamera hCamera)
{
    YErrorClear();
    return ModuleGuarded([&] { return startCapturing(CameraOf(hCamera)); });
}

extern "C" YResult VistaMTStopCapturing(HCamera hCamera)
{
    YErrorClear();
    return ModuleGuarded([&] {
        stopCapturing(dataOf(CameraOf(hCamera)));
        return Y_OK;
    });
}

extern "C" YResult VistaMTGetFrame(HCamera hCamera, HYImage* pHImage, CameraCreateImageProc createImage)
{
    YErrorClear();
    return ModuleGuarded([&] { return getFrame(dataOf(CameraOf(hCamera)), pHImage, createImage); });
}

// Used by the camera's free.
void stopForFree(VistaMTCamera* data)
{
    stopCapturing(data);
}

} // namespace y::vistamt
