// The module's exports: one camera for every capture device that lists a video format.
// The enumeration grabber lives from Initialize to Uninitialize, which keeps the device
// list (and the device indexes the cameras hold) fixed while cameras open and close
// grabbers of their own.
#include "modules/directshow/DirectShowCamera.h"

#include "core/YCheck.h"
#include "modules/capture/CaptureFactory.h"
#include "modules/common/ModuleGuard.h"
#include "modules/directshow/DirectShowSlots.h"

namespace directshow {

namespace {

capture::IBCommonObj* enumerationObject = nullptr;
capture::IVideoGrabber2* enumerationGrabber = nullptr;

void releaseEnumerationGrabber()
{
    if (enumerationObject != nullptr) enumerationObject->Release();
    enumerationObject = nullptr;
    enumerationGrabber = nullptr;
}

struct CapabilitiesReleaser {
    capture::IMultipletCapabilities* capabilities;
    ~CapabilitiesReleaser()
    {
        if (capabilities != nullptr) capabilities->Release();
    }
};

// Appends a camera for each usable device while the host's list has room; devices
// beyond that are left out.
YResult offerCameras(capture::IVideoGrabber2Capabilities* devices, YList* pDevices, CameraCreateProc createCamera)
{
    for (int device = 0; device < devices->GetDeviceCount(); ++device) {
        if (pDevices->Count >= pDevices->Capacity) break;
        const CapabilitiesReleaser described{devices->GetDeviceCapabilities(device)};
        if (described.capabilities == nullptr || described.capabilities->GetRowCount() < 1) continue;
        HCamera camera = nullptr;
        if (createDirectShowCamera(pDevices->Count, device, described.capabilities, createCamera, &camera) < 0)
            continue;
        Y_RETURN_IF_FAILED(YListAdd(pDevices, sizeof(HCamera), &camera, L"(*pDevices).Count"));
    }
    return Y_OK;
}

YResult initialize(YList* pDevices, CameraCreateProc createCamera)
{
    Y_CHECK_NOT_NULL(pDevices);
    Y_CHECK_NOT_NULL(createCamera);
    if (pDevices->Count < 0) return y::raiseLessThanZero(L"(*pDevices).Count");
    // A module loaded again after Uninitialize starts afresh.
    releaseEnumerationGrabber();
    enumerationObject = capture::Capturer2CreateObject("VideoGrabber2");
    if (enumerationObject == nullptr) return Y_OK;
    enumerationGrabber = static_cast<capture::IVideoGrabber2*>(enumerationObject->QueryInterface("IVideoGrabber2"));
    if (enumerationGrabber == nullptr) return Y_OK;
    auto* devices =
        static_cast<capture::IVideoGrabber2Capabilities*>(enumerationObject->QueryInterface("IVideoGrabber2Capabilities"));
    if (devices == nullptr) return Y_OK;
    return offerCameras(devices, pDevices, createCamera);
}

} // namespace

YResult initializeModule(YList* pDevices, CameraCreateProc createCamera)
{
    YErrorClear();
    ComScope com;
    const YResult result = ModuleGuarded([&] { return initialize(pDevices, createCamera); });
    if (result < 0) ModuleGuarded([] { return releaseEnumerationGrabber(), Y_OK; });
    return result;
}

YResult uninitializeModule()
{
    ComScope com;
    ModuleGuarded([] { return releaseEnumerationGrabber(), Y_OK; });
    return Y_OK;
}

} // namespace directshow
