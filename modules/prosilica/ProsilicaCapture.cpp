// Capture through PvAPI's frame queue: the start that sets the camera up and queues the
// one frame buffer, the frame request that waits for PvAPI to fill it and queues it
// again, and the stop.
//
// PvAPI writes the buffer from its own threads while it holds it (from queueing until
// the frame is done, the queue cleared or the capture ended), so the buffer is freed
// only once PvAPI gave it back, at the latest when the camera is closed.
#include "modules/prosilica/ProsilicaCamera.h"

#include "core/YCheck.h"
#include "modules/common/CameraFields.h"
#include "modules/common/CameraFrame.h"
#include "modules/common/ModuleGuard.h"

#include <cstring>
#include <strings.h>

namespace y::prosilica {

namespace {


constexpr size_t pixelFormatCapacity = sizeof ProsilicaCamera{}.savedPixelFormat;

// What the module makes of the camera's pixel format.
struct PixelFormatChoice {
    const char* camera;   // the camera's value, compared without regard to case
    YPixelFormat format;
    uint32_t bytesPerPixel;
    const char* setTo;    // the value the camera is switched to, NULL to keep it
};

constexpr PixelFormatChoice pixelFormatChoices[] = {
    {"Mono8", ypfGrayscale, 1, nullptr},  {"Mono16", ypfGrayscale, 1, "Mono8"}, {"Rgb24", ypfRgb, 3, nullptr},
    {"Rgba32", ypfRgb, 3, "Rgb24"},       {"Bayer8", ypfRgb, 3, "Rgb24"},       {"Bayer16", ypfRgb, 3, "Rgb24"},
    {"Yuv411", ypfRgb, 3, "Rgb24"},       {"Yuv422", ypfRgb, 3, "Rgb24"},       {"Yuv444", ypfRgb, 3, "Rgb24"},
    {"Bgr24", ypfRgb, 3, "Rgb24"},        {"Rgb48", ypfRgb, 3, "Rgb24"},        {"Bgra32", ypfRgb, 3, "Rgb24"}};

const PixelFormatChoice* choiceFor(const char* cameraFormat)
{
    for (const PixelFormatChoice& choice : pixelFormatChoices)
        if (strcasecmp(choice.camera, cameraFormat) == 0) return &choice;
    return nullptr;
}

YResult reopenForCapture(ProsilicaCamera* data)
{
    if (data->open) {
        Y_RETURN_IF_FAILED(pvCheck(PvCameraClose(data->handle), L"Prosilica SDK > PvCameraClose() call failed"));
        data->open = false;
        data->handle = nullptr;
        // Closed, the camera gave back a buffer that an earlier stop could not take back.
        data->bufferHeld = false;
    }
    Y_RETURN_IF_FAILED(pvCheck(PvCameraOpen(data->uniqueId, PvAccessMaster, &data->handle),
                               L"Prosilica SDK > PvCameraOpen() call failed"));
    data->open = true;
    return Y_OK;
}

YResult setUpStream(PvHandle handle)
{
    uint32_t packetSize = 0;
    Y_RETURN_IF_FAILED(pvCheck(PvAttrUint32Get(handle, "PacketSize", &packetSize),
                               L"Prosilica SDK > PvAttrUint32Get(PacketSize) call failed"));
    Y_RETURN_IF_FAILED(pvCheck(PvCaptureAdjustPacketSize(handle, packetSize),
                               L"Prosilica SDK > PvCaptureAdjustPacketSize() call failed"));
    Y_RETURN_IF_FAILED(pvCheck(PvAttrEnumSet(handle, "AcquisitionMode", "Continuous"),
                               L"Prosilica SDK > PvAttrEnumSet(AcquisitionMode, Continuous) call failed"));
    Y_RETURN_IF_FAILED(pvCheck(PvAttrEnumSet(handle, "FrameStartTriggerMode", "Freerun"),
                               L"Prosilica SDK > PvAttrEnumSet(FrameStartTriggerMode, Freerun) call failed"));
    return pvCheck(PvAttrEnumSet(handle, "ExposureMode", "Auto"),
                   L"Prosilica SDK > PvAttrEnumSet(ExposureMode, Auto) call failed");
}

YResult choosePixelFormat(ProsilicaCamera* data)
{
    char current[pixelFormatCapacity] = {};
    Y_RETURN_IF_FAILED(pvCheck(PvAttrEnumGet(data->handle, "PixelFormat", current, sizeof current, nullptr),
                               L"Prosilica SDK > PvAttrEnumGet(PixelFormat) call failed"));
    current[sizeof current - 1] = '\0';
    // The camera's own format is kept from the first start: a later start finds the
    // format this module switched to, which the free must not restore.
    if (data->savedPixelFormat[0] == '\0') std::memcpy(data->savedPixelFormat, current, sizeof current);
    const PixelFormatChoice* choice = choiceFor(current);
    if (choice == nullptr) return y::raise(Y_ERROR_FAILED, L"Unsupported pixel format");
    if (choice->setTo != nullptr)
        Y_RETURN_IF_FAILED(pvCheck(PvAttrEnumSet(data->handle, "PixelFormat", choice->setTo),
                                   L"Prosilica SDK > PvAttrEnumSet(PixelFormat) call failed"));
    data->pixelFormat = choice->format;
    data->bytesPerPixel = choice->bytesPerPixel;
    return Y_OK;
}

// The buffer for one frame in the pixel format now set: its size is read only after
// the format was switched (Bayer8 to Rgb24 triples it).
YResult allocateBuffer(ProsilicaCamera* data)
{
    uint32_t totalBytes = 0;
    Y_RETURN_IF_FAILED(pvCheck(PvAttrUint32Get(data->handle, "TotalBytesPerFrame", &totalBytes),
                               L"Prosilica SDK > PvAttrUint32Get(TotalBytesPerFrame) call failed"));
    releaseBuffer(data);
    if (data->buffer != nullptr) return y::raise(Y_ERROR_INVALID_OPERATION, L"The frame buffer is still in use");
    data->buffer = new uint8_t[totalBytes == 0 ? 1 : totalBytes]();
    data->frame = PvFrame{};
    data->frame.ImageBuffer = data->buffer;
    data->frame.ImageBufferSize = totalBytes;
    return Y_OK;
}

// Clears the queue, stops the acquisition and ends the capture, each only when the one
// before succeeded; PvAPI gives the buffer back with the cleared queue or the ended
// capture. The failure is recorded and returned.
YResult endStream(ProsilicaCamera* data)
{
    Y_RETURN_IF_FAILED(
        pvCheck(PvCaptureQueueClear(data->handle), L"Prosilica SDK > PvCaptureQueueClear() call failed"));
    data->bufferHeld = false;
    Y_RETURN_IF_FAILED(pvCheck(PvCommandRun(data->handle, "AcquisitionStop"),
                               L"Prosilica SDK  > PvCommandRun(AcquisitionStop) call failed"));
    return pvCheck(PvCaptureEnd(data->handle), L"Prosilica SDK > PvCaptureEnd() call failed");
}

// Takes back what a failed start gave PvAPI, without recording anything: the start's
// own failure stays in the error record.
void undoStream(ProsilicaCamera* data)
{
    if (PvCaptureQueueClear(data->handle) == 0) data->bufferHeld = false;
    if (PvCaptureEnd(data->handle) == 0) data->bufferHeld = false;
}

YResult startStream(ProsilicaCamera* data)
{
    Y_RETURN_IF_FAILED(pvCheck(PvCaptureStart(data->handle), L"Prosilica SDK > PvCaptureStart() call failed"));
    YResult result = pvCheck(PvCaptureQueueFrame(data->handle, &data->frame, nullptr),
                             L"Prosilica SDK > PvCaptureQueueFrame() call failed");
    if (result >= 0) {
        data->bufferHeld = true;
        result = pvCheck(PvCommandRun(data->handle, "AcquisitionStart"),
                         L"Prosilica SDK > PvCommandRun(AcquisitionStart) call failed");
    }
    if (result < 0) undoStream(data);
    return result;
}

YResult startCapturing(ProsilicaCamera* data)
{
    if (data->captureStarted) return y::raise(Y_ERROR_INVALID_OPERATION, L"The camera is already capturing");
    Y_RETURN_IF_FAILED(reopenForCapture(data));
    Y_RETURN_IF_FAILED(setUpStream(data->handle));
    // The size, rate and trigger mode once more, as a check that the camera answers; the
    // values are not kept.
    VideoFormat unused{};
    Y_RETURN_IF_FAILED(readVideoFormat(data->handle, &unused));
    Y_RETURN_IF_FAILED(choosePixelFormat(data));
    Y_RETURN_IF_FAILED(allocateBuffer(data));
    YResult result = startStream(data);
    if (result < 0) {
        releaseBuffer(data);
        return result;
    }
    std::lock_guard<std::mutex> lock(data->frameMutex);
    data->captureStarted = true;
    return Y_OK;
}

// The module's image over the buffer for the frame's size; remade when the size changed.
YResult imageFor(ProsilicaCamera* data, uint32_t width, uint32_t height)
{
    if (data->image != nullptr) {
        YUInt32 imageWidth = 0, imageHeight = 0;
        Y_RETURN_IF_FAILED(YImageGetWidth(data->image, &imageWidth));
        Y_RETURN_IF_FAILED(YImageGetHeight(data->image, &imageHeight));
        if (imageWidth == width && imageHeight == height) return Y_OK;
        YObjectFree(data->image);
        data->image = nullptr;
    }
    return YImageCreateWrapper(data->pixelFormat, width, height, width * data->bytesPerPixel, 0, 0, data->buffer,
                               Y_FALSE, &data->image);
}

YResult copyFrame(ProsilicaCamera* data, HYImage* pHImage, CameraCreateImageProc createImage)
{
    const uint64_t frameBytes =
        static_cast<uint64_t>(data->frame.Width) * data->frame.Height * data->bytesPerPixel;
    if (data->frame.Width == 0 || data->frame.Height == 0 || frameBytes > data->frame.ImageBufferSize)
        return y::raise(Y_ERROR_FAILED, L"The frame does not fit the frame buffer");
    Y_RETURN_IF_FAILED(imageFor(data, data->frame.Width, data->frame.Height));
    return CameraDeliverImage(data->image, pHImage, createImage);
}

YResult getFrame(ProsilicaCamera* data, HYImage* pHImage, CameraCreateImageProc createImage)
{
    Y_CHECK_NOT_NULL(pHImage);
    Y_CHECK_NOT_NULL(createImage);
    *pHImage = nullptr;
    PvHandle handle = nullptr;
    {
        std::lock_guard<std::mutex> lock(data->frameMutex);
        if (!data->captureStarted) return y::raise(Y_ERROR_INVALID_OPERATION, L"The camera is not capturing");
        handle = data->handle;
    }
    // No frame in time: the frame stays queued for the next request. A stop on another
    // thread clears the queue, which ends the wait.
    Y_RETURN_IF_FAILED(pvCheck(PvCaptureWaitForFrameDone(handle, &data->frame, frameTimeoutMs),
                               L"Prosilica SDK > PvCaptureWaitForFrameDone() call failed"));
    std::lock_guard<std::mutex> lock(data->frameMutex);
    if (!data->captureStarted) return y::raise(Y_ERROR_INVALID_OPERATION, L"The camera is not capturing");
    data->bufferHeld = false;
    YResult result = copyFrame(data, pHImage, createImage);
    // The host frees an image that came with a failure.
    Y_RETURN_IF_FAILED(pvCheck(PvCaptureQueueFrame(data->handle, &data->frame, nullptr),
                               L"Prosilica SDK > PvCaptureQueueFrame() call failed"));
    data->bufferHeld = true;
    return result;
}

} // namespace

YResult stopCapturing(ProsilicaCamera* data)
{
    {
        std::lock_guard<std::mutex> lock(data->frameMutex);
        if (!data->captureStarted) return Y_OK;
        data->captureStarted = false;
    }
    YResult result = endStream(data);
    if (result >= 0) data->bufferHeld = false;
    std::lock_guard<std::mutex> lock(data->frameMutex);
    YObjectFree(data->image);
    data->image = nullptr;
    releaseBuffer(data);
    return result < 0 ? Y_ERROR_FAILED : Y_OK;
}

extern "C" YResult ProsilicaStartCapturing(HCamera hCamera)
{
    YErrorClear();
    return ModuleGuarded([&] { return startCapturing(dataOf(CameraOf(hCamera))); });
}

extern "C" YResult ProsilicaStopCapturing(HCamera hCamera)
{
    YErrorClear();
    return ModuleGuarded([&] { return stopCapturing(dataOf(CameraOf(hCamera))); });
}

extern "C" YResult ProsilicaGetFrame(HCamera hCamera, HYImage* pHImage, CameraCreateImageProc createImage)
{
    YErrorClear();
    return ModuleGuarded([&] { return getFrame(dataOf(CameraOf(hCamera)), pHImage, createImage); });
}

} // namespace y::prosilica
