// The Vista MT camera's creation, free and AutomaticSettings parameter, and the
// module's Initialize, which offers the device when one opens.
#include "modules/vistamt/VistaMTCamera.h"

#include "core/YCheck.h"
#include "core/YMemory.h"
#include "modules/common/CameraFields.h"
#include "modules/common/CameraFrame.h"
#include "modules/common/ModuleGuard.h"
#include "platform/vendor/vcimt.h"

#include <cwchar>
#include <memory>
#include <string>

namespace y::vistamt {

namespace {


// The device's resolutions by index 1..13; control 35 says how many it offers.
constexpr VideoFormat resolutions[] = {
    {160, 120, -1.0f},   {176, 144, -1.0f},   {240, 180, -1.0f},   {320, 240, -1.0f},   {352, 288, -1.0f},
    {640, 480, -1.0f},   {800, 600, -1.0f},   {1024, 768, -1.0f},  {1280, 960, -1.0f},  {1280, 1024, -1.0f},
    {1600, 1200, -1.0f}, {2048, 1536, -1.0f}, {2560, 1920, -1.0f}};
constexpr YInt32 resolutionTableSize = sizeof resolutions / sizeof resolutions[0];
constexpr YInt32 defaultResolution = 6; // 640 x 480

// Texts of the device, in characters.
constexpr size_t nameCapacity = 512;
constexpr size_t serialCapacity = 256;

// Matches one successful VcOpen with its VcClose on every path.
class OpenDevice {
public:
    OpenDevice() : open_(VcOpen() == 0) {}
    ~OpenDevice()
    {
        if (open_) VcClose();
    }
    OpenDevice(const OpenDevice&) = delete;
    OpenDevice& operator=(const OpenDevice&) = delete;
    bool isOpen() const { return open_; }

private:
    bool open_;
};

// Reads a text control into buffer (capacity characters); a text without a terminator
// is cut at the end. Returns the bytes the device reported, 0 when the read failed.
uint32_t readText(YInt32 id, wchar_t* buffer, size_t capacity)
{
    uint32_t returned = 0;
    if (VcGetControlValue(id, buffer, static_cast<uint32_t>(capacity * sizeof(wchar_t)), &returned) != 0) {
        buffer[0] = L'\0';
        return 0;
    }
    buffer[capacity - 1] = L'\0';
    return returned;
}

// The device name with a blank and the serial when the device reports one.
YResult readDeviceName(wchar_t (&name)[nameCapacity])
{
    wchar_t serial[serialCapacity] = {};
    readText(VC_CONTROL_DEVICE_NAME, name, nameCapacity);
    uint32_t serialBytes = readText(VC_CONTROL_SERIAL, serial, serialCapacity);
    if (serialBytes < sizeof(wchar_t) || serial[0] == L'\0') return Y_OK;
    size_t length = std::wcslen(name), serialLength = std::wcslen(serial);
    if (length + 1 + serialLength + 1 > nameCapacity) return y::raise(Y_ERROR_FAILED, L"Failed to append serial");
    name[length] = L' ';
    std::wmemcpy(name + length + 1, serial, serialLength + 1);
    return Y_OK;
}

YResult listVideoFormats(Camera* camera, YInt32 resolutionCount)
{
    Y_RETURN_IF_FAILED(Y_LIST_INIT(camera->VideoFormats, VideoFormat, 16));
    const YInt32 count = resolutionCount < resolutionTableSize ? resolutionCount : resolutionTableSize;
    for (YInt32 i = 0; i < count; ++i) Y_RETURN_IF_FAILED(Y_LIST_ADD(camera->VideoFormats, VideoFormat, &resolutions[i]));
    if (count < defaultResolution) return y::raise(Y_ERROR_FAILED, L"Failed to select default video format");
    camera->CurrentVideoFormat = resolutions[defaultResolution - 1];
    return Y_OK;
}

YResult fillCamera(Camera* camera, YInt32 index, const YWChar* deviceName)
{
    camera->FreeCamera = VistaMTFreeCamera;
    auto data = std::make_unique<VistaMTCamera>();
    data->camera = camera;
    camera->ModuleData = data.release();
    OpenDevice device;
    if (!device.isOpen()) return y::raise(Y_ERROR_FAILED, L"Failed to open the device for capturing");
    dataOf(camera)->resolutionCount = readControl(VC_CONTROL_RESOLUTION_COUNT);
    camera->IsCapturing = Y_FALSE;
    Y_RETURN_IF_FAILED(CameraSetId(camera, L"[" + std::to_wstring(index) + L"] " + deviceName));
    Y_RETURN_IF_FAILED(listVideoFormats(camera, dataOf(camera)->resolutionCount));
    camera->StartCapturing = VistaMTStartCapturing;
    camera->StopCapturing = VistaMTStopCapturing;
    camera->GetFrame = VistaMTGetFrame;
    camera->GetAutomaticSettings = VistaMTGetAutomaticSettings;
    camera->SetAutomaticSettings = VistaMTSetAutomaticSettings;
    return Y_OK;
}

YResult initialize(YList* pDevices, CameraCreateProc createCamera)
{
    Y_CHECK_NOT_NULL(pDevices);
    Y_CHECK_NOT_NULL(createCamera);
    OpenDevice device;
    if (!device.isOpen()) return Y_OK;
    wchar_t name[nameCapacity] = {};
    Y_RETURN_IF_FAILED(readDeviceName(name));
    // The host's list never grows: with no room left the module offers no camera.
    if (pDevices->Count < 0 || pDevices->Count >= pDevices->Capacity) return Y_OK;
    HCamera hCamera = nullptr;
    Y_RETURN_IF_FAILED(VistaMTCreateCamera(pDevices->Count, name, createCamera, &hCamera));
    return YListAdd(pDevices, sizeof(HCamera), &hCamera, L"(*pDevices).Count");
}

void freeCamera(Camera* camera)
{
    auto* data = dataOf(camera);
    if (data != nullptr) {
        stopForFree(data);
        delete data;
        camera->ModuleData = nullptr;
    }
    CameraFreeIdAndFormats(camera);
}

} // namespace

YResult VistaMTCreateCamera(YInt32 index, const YWChar* deviceName, CameraCreateProc createCamera, HCamera* pHCamera)
{
    Y_CHECK_NOT_NULL(pHCamera);
    *pHCamera = nullptr;
    Y_CHECK_NOT_NULL(deviceName);
    Y_CHECK_NOT_NULL(createCamera);
    HCamera hCamera = nullptr;
    Y_RETURN_IF_FAILED(createCamera(&hCamera));
    // A camera that is not handed out stays the host's to free, which runs FreeCamera:
    // the module's core does not free host objects.
    Y_RETURN_IF_FAILED(fillCamera(CameraOf(hCamera), index, deviceName));
    *pHCamera = hCamera;
    return Y_OK;
}

YResult initializeModule(YList* pDevices, CameraCreateProc createCamera)
{
    YErrorClear();
    return ModuleGuarded([&] { return initialize(pDevices, createCamera); });
}

extern "C" YResult VistaMTFreeCamera(HCamera hCamera)
{
    return ModuleGuarded([&] {
        freeCamera(CameraOf(hCamera));
        return Y_OK;
    });
}

extern "C" YResult VistaMTGetAutomaticSettings(void* moduleData, YBool* pValue)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(pValue);
    *pValue = static_cast<VistaMTCamera*>(moduleData)->automaticSettings;
    return Y_OK;
}

extern "C" YResult VistaMTSetAutomaticSettings(void* moduleData, YBool* pValue)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(pValue);
    auto* data = static_cast<VistaMTCamera*>(moduleData);
    return ModuleGuarded([&] {
        if (data->capturing) VistaMTApplyExposureMode(data, *pValue);
        data->automaticSettings = *pValue;
        return Y_OK;
    });
}

} // namespace y::vistamt
