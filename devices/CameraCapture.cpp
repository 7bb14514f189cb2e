// Starting and stopping capture and getting frames.
#include "devices/CameraInternal.h"

#include "core/YCheck.h"
#include "images/YImageCopy.h"
#include "images/YImageFlip.h"

using y::devices::cameraOf;
using y::devices::loadFlag;
using y::devices::passUpSlotResult;
using y::devices::storeFlag;

namespace {

// Flips a delivered frame as the flags stand now: left-right first, then top-bottom.
YResult mirror(Camera* camera, HYImage hImage)
{
    // Both flags are loaded afresh for each frame, so a change during capture shows from the next
    // frame on. With both set the frame comes out turned by 180 degrees.
    if (loadFlag(camera->MirrorHorizontal)) Y_RETURN_IF_FAILED(YImageFlipHorizontally(hImage));
    if (loadFlag(camera->MirrorVertical)) Y_RETURN_IF_FAILED(YImageFlipVertically(hImage));
    return Y_OK;
}

} // namespace

namespace y::devices {

YResult stopCapturing(Camera* camera)
{
    if (camera->StopCapturing == nullptr) return y::raise(Y_ERROR_NOT_SUPPORTED);
    if (!loadFlag(camera->IsCapturing)) return Y_OK;
    // Stopped from here on, whatever the module reports.
    storeFlag(camera->IsCapturing, Y_FALSE);
    // The flag is already down here, so after a failed stop the next call returns 0 above without
    // calling the module again.
    return passUpSlotResult(camera->StopCapturing(&camera->base));
}

} // namespace y::devices

extern "C" {

YResult CameraIsCapturing(HCamera hCamera, YBool* pValue)
{
    YErrorClear();
    Y_CHECK_HANDLE(hCamera, CameraTypeDescriptor());
    Y_CHECK_NOT_NULL(pValue);
    *pValue = loadFlag(cameraOf(hCamera)->IsCapturing);
    return Y_OK;
}

YResult CameraStartCapturing(HCamera hCamera)
{
    YErrorClear();
    Y_CHECK_HANDLE(hCamera, CameraTypeDescriptor());
    Camera* camera = cameraOf(hCamera);
    // Starts are not counted: a second start is refused, and one stop ends the capture.
    if (loadFlag(camera->IsCapturing)) return y::raise(Y_ERROR_INVALID_OPERATION);
    if (camera->StartCapturing == nullptr) return y::raise(Y_ERROR_NOT_SUPPORTED);
    Y_RETURN_IF_FAILED(passUpSlotResult(camera->StartCapturing(hCamera)));
    // Set only after the module has started, so a failed start leaves the camera idle and
    // CameraGetFrame refused.
    storeFlag(camera->IsCapturing, Y_TRUE);
    return Y_OK;
}

YResult CameraStopCapturing(HCamera hCamera)
{
    YErrorClear();
    Y_CHECK_HANDLE(hCamera, CameraTypeDescriptor());
    return y::devices::stopCapturing(cameraOf(hCamera));
}

YResult CameraGetFrame(HCamera hCamera, HYImage* pHImage)
{
    YErrorClear();
    Y_CHECK_HANDLE(hCamera, CameraTypeDescriptor());
    Y_CHECK_NOT_NULL(pHImage);
    Camera* camera = cameraOf(hCamera);
    if (camera->GetFrame == nullptr) return y::raise(Y_ERROR_NOT_SUPPORTED);
    if (!loadFlag(camera->IsCapturing)) return y::raise(Y_ERROR_INVALID_OPERATION, L"Capturing is not started");

    HYImage hImage = nullptr;
    // The module writes to a local handle, so on failure *pHImage stays as the caller left it.
    YResult result = camera->GetFrame(hCamera, &hImage, YImageCreateFromData);
    if (result < 0) {
        YObjectFree(hImage); // a frame made before the module gave up would be lost
        return passUpSlotResult(result);
    }
    *pHImage = hImage;
    // A null image with a success code is a valid answer, and it must not reach the flips.
    if (hImage == nullptr) return Y_OK; // end of the stream
    // The caller already holds the image here and still has to free it when a flip fails.
    return mirror(camera, hImage);
}

} // extern "C"
