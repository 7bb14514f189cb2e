/*
 * Builds the host camera for one capture device and takes it apart again. Creation installs the
 * free slot first, then attaches the module's block, the capturer, the Id, the formats and the
 * remaining slots. Any of these steps can fail and leave the camera half filled, so the free slot
 * has to cope with parts that were never set.
 */
#include "modules/directshow/DirectShowCamera.h"

#include "core/YCheck.h"
#include "core/YMemory.h"
#include "modules/capture/CaptureFactory.h"
#include "modules/common/CameraFields.h"
#include "modules/common/ModuleGuard.h"
#include "modules/directshow/DefaultVideoFormat.h"
#include "modules/directshow/DirectShowSlots.h"

#include <algorithm>
#include <string>
#include <vector>

namespace directshow {

namespace {

// Each pointer goes into the block before it is checked, so an object that lacks the capturer
// interface is still released when the camera is freed.
YResult makeCapturer(DirectShowCameraData* block)
{
    block->capturerObject = capture::Capturer2CreateObject("Capturer2");
    if (block->capturerObject == nullptr) return y::raise(Y_ERROR_FAILED);
    block->capturer = static_cast<capture::ICapturer2*>(block->capturerObject->QueryInterface("ICapturer2"));
    if (block->capturer == nullptr) return y::raise(Y_ERROR_FAILED);
    return Y_OK;
}

// The device's friendly name: the name of the description's first row.
std::wstring friendlyName(capture::IMultipletCapabilities* capabilities)
{
    // The first call only asks for the length. The buffer has one zeroed element more, which ends
    // the text.
    const int length = capabilities->GetRowNameW(0, nullptr);
    if (length <= 0) return {};
    std::vector<wchar_t> name(static_cast<size_t>(length) + 1, L'\0');
    capabilities->GetRowNameW(0, name.data());
    return name.data();
}

// Lists each distinct format of the first row and chooses the default among them.
YResult listFormats(Camera* camera, capture::IMultipletCapabilities* capabilities)
{
    const int capCount = capabilities->GetFormatCount(0);
    if (capCount < 0) return y::raiseLessThanZero(L"capCount");
    // The capacity has a lower bound because a device may report zero formats.
    Y_RETURN_IF_FAILED(Y_LIST_INIT(camera->VideoFormats, VideoFormat, std::max(capCount, Y_LIST_MIN_CAPACITY)));
    VideoFormatChoice choice;
    for (int format = 0; format < capCount; ++format) {
        int width = 0, height = 0;
        float rate = 0;
        // A format whose size or rate cannot be read is skipped; the others still count.
        if (capabilities->GetFormatSize(0, format, &width, &height) < 0) continue;
        if (capabilities->GetFormatFrameRate(0, format, &rate) < 0) continue;
        const VideoFormat offered{width, height, rate};
        // Offering 320 x 240 at 30, 640 x 480 at 15, 1280 x 720 at 30 and the first again lists
        // three formats, with 640 x 480 at 15 as the default.
        if (!choice.offer(offered)) continue;
        Y_RETURN_IF_FAILED(
            YListAdd(&camera->VideoFormats, sizeof(VideoFormat), &offered, L"(pCamera->VideoFormats).Count"));
    }
    // Reached without a default when the device has no formats or none could be read.
    if (!choice.hasDefault()) return y::raise(Y_ERROR_FAILED, L"Failed to select default video format");
    camera->CurrentVideoFormat = choice.defaultFormat();
    return Y_OK;
}

// Runs as the last step of filling, so a camera that failed earlier has only its free slot from
// this module.
void fillSlots(Camera* camera)
{
    camera->StartCapturing = DirectShowStartCapturing;
    camera->StopCapturing = DirectShowStopCapturing;
    camera->GetFrame = DirectShowGetFrame;
    camera->GetAutomaticSettings = DirectShowGetAutomaticSettings;
    camera->SetAutomaticSettings = DirectShowSetAutomaticSettings;
    camera->GetGain = DirectShowGetGain;
    camera->SetGain = DirectShowSetGain;
    camera->GetGainMin = DirectShowGetGainMin;
    camera->GetGainMax = DirectShowGetGainMax;
    camera->GetExposure = DirectShowGetExposure;
    camera->SetExposure = DirectShowSetExposure;
    camera->GetExposureMin = DirectShowGetExposureMin;
    camera->GetExposureMax = DirectShowGetExposureMax;
}

YResult fillCamera(Camera* camera, YInt32 position, int32_t deviceIndex, capture::IMultipletCapabilities* capabilities)
{
    void* block = nullptr;
    // The block must start zeroed: freeing tests capturerObject for null, also when no capturer
    // could be made.
    Y_RETURN_IF_FAILED(YMemAllocZeroed(sizeof(DirectShowCameraData), &block));
    camera->ModuleData = block;
    DirectShowCameraData* data = blockOf(camera);
    Y_RETURN_IF_FAILED(makeCapturer(data));
    data->deviceIndex = deviceIndex;
    data->camera = camera;
    data->automaticSettings = Y_TRUE;
    camera->IsCapturing = Y_FALSE;

    // Position 2 and the name "Webcam" give "[2] Webcam"; a device without a name gives "[2] ".
    Y_RETURN_IF_FAILED(CameraSetId(camera, L"[" + std::to_wstring(position) + L"] " + friendlyName(capabilities)));
    camera->CurrentVideoFormat = {-1, -1, -1.0f};
    Y_RETURN_IF_FAILED(listFormats(camera, capabilities));
    fillSlots(camera);
    return Y_OK;
}

} // namespace

YResult createDirectShowCamera(YInt32 position, int32_t deviceIndex, capture::IMultipletCapabilities* capabilities,
                               CameraCreateProc createCamera, HCamera* pHCamera)
{
    Y_CHECK_NOT_NULL(pHCamera);
    *pHCamera = nullptr;
    HCamera hCamera = nullptr;
    Y_RETURN_IF_FAILED(createCamera(&hCamera));
    Camera* camera = CameraOf(hCamera);
    // From here on whatever the camera holds is released with it.
    camera->FreeCamera = DirectShowFreeCamera;
    // Building the name and the format list can throw; the guard turns that into a result code, so
    // the failure takes the same path as the others.
    const YResult result = ModuleGuarded([&] { return fillCamera(camera, position, deviceIndex, capabilities); });
    if (result < 0) {
        // Not appended: the host frees it, and with it what the module gave it so far.
        return result;
    }
    *pHCamera = hCamera;
    return Y_OK;
}

YResult DirectShowFreeCamera(HCamera hCamera)
{
    Camera* camera = CameraOf(hCamera);
    return ModuleGuarded([&] {
        // Declared first and so destroyed last, after the capturer has been released.
        ComScope com;
        if (DirectShowCameraData* block = blockOf(camera)) {
            // The result is not looked at, so a capturer that reports a failed stop is released
            // all the same.
            if (camera->IsCapturing) stopCapturing(camera);
            if (block->capturerObject != nullptr) block->capturerObject->Release();
            block->capturerObject = nullptr;
            // Only cleared, since it points to the object just released through capturerObject.
            block->capturer = nullptr;
        }
        // Stands outside the block's branch because these fields belong to the camera itself.
        CameraFreeIdAndFormats(camera);
        YMemFree(camera->ModuleData);
        camera->ModuleData = nullptr;
        return Y_OK;
    });
}

} // namespace directshow
