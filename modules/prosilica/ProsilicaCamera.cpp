// The Prosilica camera's creation and free, and the module's start-up, which lists the
// cameras on the network.
#include "modules/prosilica/ProsilicaCamera.h"

#include "core/YCheck.h"
#include "core/YMemory.h"
#include "modules/common/CameraFields.h"
#include "modules/common/CameraFrame.h"
#include "modules/common/ModuleGuard.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <thread>

namespace y::prosilica {

namespace {


constexpr size_t triggerModeCapacity = 16;

// A vendor text of at most capacity bytes, not always terminated, as wide text.
std::wstring wideOf(const char* text, size_t capacity)
{
    // Stops at the capacity when the text has no terminator.
    const size_t length = strnlen(text, capacity);
    std::wstring wide;
    // Going through unsigned char keeps bytes above 127 from being sign-extended: 0xE9 becomes
    // U+00E9.
    for (size_t i = 0; i < length; ++i) wide += static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
    return wide;
}

// Builds an ID such as "[0] name serial", with the index the camera will have in the host's list.
YResult makeId(Camera* camera, YInt32 index, const PvCameraInfo& info)
{
    return CameraSetId(camera, L"[" + std::to_wstring(index) + L"] " +
                                               wideOf(info.DisplayName, sizeof info.DisplayName) + L" " +
                                               wideOf(info.SerialString, sizeof info.SerialString));
}

} // namespace

// Reads all four attributes before touching *format, so a failed call leaves the caller's format
// unchanged.
YResult readVideoFormat(PvHandle handle, VideoFormat* format)
{
    uint32_t width = 0, height = 0;
    float frameRate = 0;
    char triggerMode[triggerModeCapacity] = {};
    Y_RETURN_IF_FAILED(pvCheck(PvAttrUint32Get(handle, "Width", &width),
                               L"Prosilica SDK > PvAttrUint32Get(Width) call failed"));
    Y_RETURN_IF_FAILED(pvCheck(PvAttrUint32Get(handle, "Height", &height),
                               L"Prosilica SDK > PvAttrUint32Get(Height) call failed"));
    Y_RETURN_IF_FAILED(pvCheck(PvAttrFloat32Get(handle, "FrameRate", &frameRate),
                               L"Prosilica SDK > PvAttrFloat32Get(FrameRate) call failed"));
    Y_RETURN_IF_FAILED(pvCheck(PvAttrEnumGet(handle, "FrameStartTriggerMode", triggerMode, sizeof triggerMode, nullptr),
                               L"Prosilica SDK > PvAttrEnumGet(FrameStartTriggerMode) call failed"));
    // Guarantees that the comparison below ends inside the array.
    triggerMode[sizeof triggerMode - 1] = '\0';
    format->Width = static_cast<YInt32>(width);
    format->Height = static_cast<YInt32>(height);
    // The rate is only meaningful when the camera paces itself; with any other trigger mode -1
    // marks it as not fixed.
    format->FrameRate = std::strcmp(triggerMode, "FixedRate") == 0 ? frameRate : -1.0f;
    return Y_OK;
}

namespace {

void setSlots(Camera* camera)
{
    camera->StartCapturing = ProsilicaStartCapturing;
    camera->StopCapturing = ProsilicaStopCapturing;
    camera->GetFrame = ProsilicaGetFrame;
    camera->GetAutomaticSettings = ProsilicaGetAutomaticSettings;
    camera->SetAutomaticSettings = ProsilicaSetAutomaticSettings;
    camera->GetGain = ProsilicaGetGain;
    camera->SetGain = ProsilicaSetGain;
    camera->GetGainMin = ProsilicaGetGainMin;
    camera->GetGainMax = ProsilicaGetGainMax;
    camera->GetExposure = ProsilicaGetExposure;
    camera->SetExposure = ProsilicaSetExposure;
    camera->GetExposureMin = ProsilicaGetExposureMin;
    camera->GetExposureMax = ProsilicaGetExposureMax;
}

// The order serves clean-up after a failure: FreeCamera and ModuleData are set before anything can
// fail, so the host can free a half-filled camera. The remaining slots are set last, once the
// camera was opened and its format read.
YResult fillCamera(Camera* camera, YInt32 index, const PvCameraInfo& info)
{
    camera->FreeCamera = ProsilicaFreeCamera;
    auto data = std::make_unique<ProsilicaCamera>();
    data->uniqueId = info.UniqueId;
    data->info = info;
    camera->ModuleData = data.release();
    camera->IsCapturing = Y_FALSE;
    Y_RETURN_IF_FAILED(makeId(camera, index, info));
    ProsilicaCamera* prosilica = dataOf(camera);
    // Monitor access is enough here, as only attributes are read.
    Y_RETURN_IF_FAILED(pvCheck(PvCameraOpen(info.UniqueId, PvAccessMonitor, &prosilica->handle),
                               L"Prosilica SDK > PvCameraOpen() call failed"));
    // Set only after a successful open, because freeCamera() closes the handle only when this is
    // true.
    prosilica->open = true;
    VideoFormat format{};
    Y_RETURN_IF_FAILED(readVideoFormat(prosilica->handle, &format));
    Y_RETURN_IF_FAILED(Y_LIST_INIT(camera->VideoFormats, VideoFormat, 16));
    // The current format is the only one offered.
    Y_RETURN_IF_FAILED(Y_LIST_ADD(camera->VideoFormats, VideoFormat, &format));
    camera->CurrentVideoFormat = format;
    setSlots(camera);
    return Y_OK;
}

// Frees everything of the camera whatever PvAPI answers; -1 when a call failed.
YResult freeCamera(Camera* camera)
{
    YResult result = Y_OK;
    ProsilicaCamera* data = dataOf(camera);
    // There is no module data when filling never began; the ID and formats are still freed below.
    if (data != nullptr) {
        // Capturing ends first, while the handle is still open. A failure is only noted, so the
        // remaining steps still run.
        if (stopCapturing(data) < 0) result = Y_ERROR_FAILED;
        if (data->open) {
            // An empty name means there is no pixel format to put back. Restoring it needs the
            // open handle, so it comes before the close.
            if (data->savedPixelFormat[0] != '\0' &&
                pvCheck(PvAttrEnumSet(data->handle, "PixelFormat", data->savedPixelFormat),
                        L"Prosilica SDK > PvAttrEnumSet(PixelFormat) call failed") < 0)
                result = Y_ERROR_FAILED;
            if (pvCheck(PvCameraClose(data->handle), L"Prosilica SDK > PvCameraClose() call failed") < 0)
                result = Y_ERROR_FAILED;
            data->open = false;
        }
        // Closed, the camera gives back whatever PvAPI still held.
        data->bufferHeld = false;
        YObjectFree(data->image);
        data->image = nullptr;
        // This frees the buffer only because bufferHeld was cleared above; otherwise it would
        // return early and the buffer would leak with the deletion of data.
        releaseBuffer(data);
        delete data;
        camera->ModuleData = nullptr;
    }
    CameraFreeIdAndFormats(camera);
    return result;
}

YResult listCameras(YList* pDevices, CameraCreateProc createCamera)
{
    PvCameraInfo list[maxCameras] = {};
    // The cap keeps the loop inside the array whatever count is returned.
    const uint32_t count = std::min(PvCameraList(list, maxCameras, nullptr), maxCameras);
    for (uint32_t i = 0; i < count; ++i) {
        // The host's list never grows: cameras beyond its room are not offered.
        if (pDevices->Count < 0 || pDevices->Count >= pDevices->Capacity) break;
        HCamera hCamera = nullptr;
        // A camera that fails is skipped; its failure stays in the error record.
        if (ProsilicaCreateCamera(&list[i], createCamera, pDevices->Count, &hCamera) < 0) continue;
        Y_RETURN_IF_FAILED(YListAdd(pDevices, sizeof(HCamera), &hCamera, L"(*pDevices).Count"));
    }
    return Y_OK;
}

YResult initialize(YList* pDevices, CameraCreateProc createCamera, std::chrono::milliseconds discoveryWait)
{
    Y_CHECK_NOT_NULL(pDevices);
    Y_CHECK_NOT_NULL(createCamera);
    Y_RETURN_IF_FAILED(pvCheck(PvInitialize(), L"Prosilica SDK > PvInitialize() call failed"));
    // PvAPI finds cameras in the background after it starts; without the wait the list could still
    // be empty.
    std::this_thread::sleep_for(discoveryWait);
    YResult result = listCameras(pDevices, createCamera);
    // A failing Initialize is not followed by Uninitialize: the library stops here.
    if (result < 0) PvUnInitialize();
    // Any non-negative result is reported as plain Y_OK.
    return result < 0 ? result : Y_OK;
}

} // namespace

// PvAPI reports success as 0; every other code becomes Y_ERROR_FAILED with the given message, and
// the code itself is not passed on.
YResult pvCheck(int32_t pvResult, const YWChar* message)
{
    if (pvResult == 0) return Y_OK;
    return y::raise(Y_ERROR_FAILED, message);
}

// Does nothing while bufferHeld is set, since PvAPI may still write into the memory. The frame is
// reset together with the buffer, so it keeps no pointer to freed memory.
void releaseBuffer(ProsilicaCamera* data)
{
    if (data->bufferHeld) return;
    delete[] data->buffer;
    data->buffer = nullptr;
    data->frame = PvFrame{};
}

YResult ProsilicaCreateCamera(const PvCameraInfo* info, CameraCreateProc createCamera, YInt32 index,
                              HCamera* pHCamera)
{
    // Checked first because the handle is cleared before the other arguments are examined; after
    // any later failure the caller finds NULL there.
    Y_CHECK_NOT_NULL(pHCamera);
    *pHCamera = nullptr;
    Y_CHECK_NOT_NULL(info);
    Y_CHECK_NOT_NULL(createCamera);
    HCamera hCamera = nullptr;
    Y_RETURN_IF_FAILED(createCamera(&hCamera));
    // A camera that is not handed out stays the host's to free, which runs FreeCamera:
    // the module's core does not free host objects.
    Y_RETURN_IF_FAILED(ModuleGuarded([&] { return fillCamera(CameraOf(hCamera), index, *info); }));
    *pHCamera = hCamera;
    return Y_OK;
}

// Clears the error record once at the start, so failures of skipped cameras recorded during
// listing remain readable afterwards.
YResult initializeModule(YList* pDevices, CameraCreateProc createCamera, std::chrono::milliseconds discoveryWait)
{
    YErrorClear();
    return ModuleGuarded([&] { return initialize(pDevices, createCamera, discoveryWait); });
}

// Cameras must be freed before this, because freeCamera() still makes PvAPI calls on open ones.
YResult uninitializeModule()
{
    PvUnInitialize();
    return Y_OK;
}

// The host reaches this through the FreeCamera slot, also for a camera whose creation failed
// halfway.
extern "C" YResult ProsilicaFreeCamera(HCamera hCamera)
{
    YErrorClear();
    return ModuleGuarded([&] { return freeCamera(CameraOf(hCamera)); });
}

} // namespace y::prosilica
