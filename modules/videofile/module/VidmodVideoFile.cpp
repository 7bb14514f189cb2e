// The video-file camera module: one virtual camera that plays the file named by the
// camera's Video_FileName, in real time (Video_DropFrames set) or frame by frame.
#include "devices/CameraModule.h"
#include "modules/common/CameraFields.h"

#include "core/YCheck.h"
#include "core/YMemory.h"
#include "core/YStrings.h"
#include "modules/capture/CaptureProfile.h"
#include "modules/common/CameraFrame.h"
#include "modules/common/ModuleGuard.h"
#include "modules/videofile/YVideoReader.h"

#include <cstdio>

const CaptureProfile& moduleCaptureProfile = videoFileCaptureProfile;

namespace {


// ModuleData: the reader while capturing, NULL otherwise.
struct VideoFileData {
    HYVideoReader reader;
};

HYVideoReader& readerOf(Camera* camera)
{
    return static_cast<VideoFileData*>(camera->ModuleData)->reader;
}

YResult stopCapturing(Camera* camera)
{
    HYVideoReader& reader = readerOf(camera);
    if (camera->Video_DropFrames && reader != nullptr) Y_RETURN_IF_FAILED(YVideoReaderStop(reader));
    YObjectFree(reader);
    reader = nullptr;
    return Y_OK;
}

YResult openReader(Camera* camera)
{
    HYVideoReader& reader = readerOf(camera);
    // A reader that a failed stop left behind goes first.
    YObjectFree(reader);
    reader = nullptr;
    if (!camera->Video_DropFrames) return YVideoReaderOpenSuspended(camera->Video_FileName, &reader);
    Y_RETURN_IF_FAILED(YVideoReaderOpen(camera->Video_FileName, &reader));
    return YVideoReaderStart(reader);
}

YResult getFrame(Camera* camera, HYImage* pHImage, CameraCreateImageProc createImage)
{
    Y_CHECK_NOT_NULL(pHImage);
    Y_CHECK_NOT_NULL(createImage);
    *pHImage = nullptr;
    HYVideoReader reader = readerOf(camera);
    if (!camera->Video_DropFrames) Y_RETURN_IF_FAILED(YVideoReaderSeekNextFrame(reader));
    HYImage image = nullptr;
    Y_RETURN_IF_FAILED(YVideoReaderReadFrame(reader, &image));
    if (image == nullptr) {
        // Real-time playback before its first frame: the engine takes an empty success
        // for the end of the stream, so it is told to wait and ask again.
        if (camera->Video_DropFrames) return y::raise(Y_ERROR_IO, L"Timeout occoured while waiting for a frame");
        return Y_OK;
    }
    YResult result = CameraDeliverImage(image, pHImage, createImage);
    YObjectFree(image);
    return result;
}

extern "C" YResult VideoFileStartCapturing(HCamera hCamera)
{
    YErrorClear();
    Camera* camera = CameraOf(hCamera);
    return ModuleGuarded([&] {
        YResult result = openReader(camera);
        if (result < 0) stopCapturing(camera);
        return result < 0 ? result : Y_OK;
    });
}

extern "C" YResult VideoFileStopCapturing(HCamera hCamera)
{
    YErrorClear();
    return ModuleGuarded([&] { return stopCapturing(CameraOf(hCamera)); });
}

extern "C" YResult VideoFileGetFrame(HCamera hCamera, HYImage* pHImage, CameraCreateImageProc createImage)
{
    YErrorClear();
    return ModuleGuarded([&] { return getFrame(CameraOf(hCamera), pHImage, createImage); });
}

extern "C" YResult VideoFileFreeCamera(HCamera hCamera)
{
    Camera* camera = CameraOf(hCamera);
    return ModuleGuarded([&] {
        if (camera->ModuleData != nullptr) {
            if (camera->IsCapturing) stopCapturing(camera);
            // Whatever the flag says, no reader outlives its camera.
            YObjectFree(readerOf(camera));
            readerOf(camera) = nullptr;
        }
        CameraFreeIdAndFormats(camera);
        YMemFree(camera->ModuleData);
        camera->ModuleData = nullptr;
        return Y_OK;
    });
}

YResult fillCamera(Camera* camera, YInt32 index)
{
    camera->FreeCamera = VideoFileFreeCamera;
    void* data = nullptr;
    Y_RETURN_IF_FAILED(YMemAllocZeroed(sizeof(VideoFileData), &data));
    camera->ModuleData = data;
    camera->IsCapturing = Y_FALSE;
    char id[128];
    std::snprintf(id, sizeof id, "[%d] Video File Virtual Camera", static_cast<int>(index));
    Y_RETURN_IF_FAILED(YStringUtf8ToWDup(id, &camera->Id));
    Y_RETURN_IF_FAILED(CameraOfferStreamDecidedFormat(camera));
    camera->StartCapturing = VideoFileStartCapturing;
    camera->StopCapturing = VideoFileStopCapturing;
    camera->GetFrame = VideoFileGetFrame;
    return Y_OK;
}

YResult createCamera(CameraCreateProc create, HCamera* pHCamera, YInt32 index)
{
    Y_CHECK_NOT_NULL(pHCamera);
    HCamera hCamera = nullptr;
    Y_RETURN_IF_FAILED(create(&hCamera));
    // A camera that is never appended is the host's to free (its FreeCamera runs then):
    // the module's core does not free host objects.
    *pHCamera = hCamera;
    return fillCamera(CameraOf(hCamera), index);
}

} // namespace

extern "C" YResult Initialize(YList* pDevices, CameraCreateProc createCamera)
{
    YErrorClear();
    return ModuleGuarded([&] {
        Y_CHECK_NOT_NULL(pDevices);
        Y_CHECK_NOT_NULL(createCamera);
        if (pDevices->Count < 0) return y::raiseLessThanZero(L"(*pDevices).Count");
        // The host's list never grows: with no room left the module offers no camera.
        if (pDevices->Count >= pDevices->Capacity) return Y_OK;
        HCamera hCamera = nullptr;
        Y_RETURN_IF_FAILED(::createCamera(createCamera, &hCamera, pDevices->Count));
        return YListAdd(pDevices, sizeof(HCamera), &hCamera, L"(*pDevices).Count");
    });
}

extern "C" YResult Uninitialize(void)
{
    return Y_OK;
}
