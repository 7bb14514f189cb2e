/*
 * Drives a device manager camera from a script instead of hardware. The constructor hangs the
 * script on the camera object and fills its slots; each slot then finds the script again through
 * that pointer. Starting rewinds the script, and each grab then walks through its checks in order:
 * silence, pending failures, end of stream, pacing, delivery.
 */
#include "scripted_camera.h"

#include "devices/CameraInternal.h"
#include "devices/DeviceModuleInternal.h"

#include <stdexcept>
#include <thread>

namespace ytest {

namespace {

CameraScript& scriptOf(HCamera hCamera) { return *static_cast<CameraScript*>(y::devices::cameraOf(hCamera)->ModuleData); }

YResult startSlot(HCamera hCamera)
{
    CameraScript& script = scriptOf(hCamera);
    ++script.startCalls;
    // Rewinding here makes every start replay the script from its beginning. The zero time point
    // counts as long overdue, so the first paced frame comes without a wait.
    script.failuresLeft = script.failuresBeforeEachFrame;
    script.framesDelivered = 0;
    script.nextFrameAt = {};
    return script.startResult;
}

YResult stopSlot(HCamera hCamera)
{
    ++scriptOf(hCamera).stopCalls;
    return 0;
}

YResult freeSlot(HCamera) { return 0; }

YResult deliverPicture(HYImage picture, HYImage* pHImage, CameraCreateImageProc createImage)
{
    YPixelFormat format{};
    YUInt32 width = 0, height = 0, stride = 0;
    void* pixels = nullptr;
    if (YImageGetPixelFormat(picture, &format) < 0 || YImageGetWidth(picture, &width) < 0 ||
        YImageGetHeight(picture, &height) < 0 || YImageGetStride(picture, &stride) < 0 ||
        YImageGetPixels(picture, &pixels) < 0)
        return -1;
    return createImage(format, width, height, 0, 0.0f, 0.0f, static_cast<YInt32>(stride), pixels, pHImage);
}

YResult getFrameSlot(HCamera hCamera, HYImage* pHImage, CameraCreateImageProc createImage)
{
    using namespace std::chrono_literals;
    CameraScript& script = scriptOf(hCamera);
    ++script.getFrameCalls;
    if (script.silent) {
        // The contract bounds a grab at about a second.
        std::this_thread::sleep_for(1s);
        return -1;
    }
    if (script.failuresLeft > 0) {
        --script.failuresLeft;
        return -1;
    }
    // The end is a success that leaves the image pointer untouched. Pending failures are used up
    // first, so with two failures per frame the end shows on the third call after the last frame.
    if (script.framesBeforeEnd >= 0 && script.framesDelivered >= script.framesBeforeEnd) return 0;
    script.failuresLeft = script.failuresBeforeEachFrame;
    ++script.framesDelivered;
    // A camera's frame rate, so that tests see frames go by; a paced camera keeps to its
    // rate however long the engine takes between grabs.
    if (script.paced) {
        const auto now = std::chrono::steady_clock::now();
        // A schedule more than one interval behind restarts from now. A smaller lag is kept: at
        // 1000 microseconds, a grab 600 late returns at once and the next is due 400 later.
        if (script.nextFrameAt < now - script.frameInterval) script.nextFrameAt = now;
        std::this_thread::sleep_until(script.nextFrameAt);
        script.nextFrameAt += script.frameInterval;
    } else if (script.frameInterval.count() > 0) {
        std::this_thread::sleep_for(script.frameInterval);
    }
    if (script.picture != nullptr) return deliverPicture(script.picture, pHImage, createImage);
    const YByte pixels[3][4] = {{10, 20, 30, 40}, {50, 60, 70, 80}, {90, 100, 110, 120}};
    return createImage(ypfGrayscale, 4, 3, 0, 0.0f, 0.0f, 4, pixels, pHImage);
}

} // namespace

ScriptedCamera::ScriptedCamera()
{
    if (CameraCreate(&camera_) < 0) throw std::runtime_error("no camera object");
    Camera* fields = y::devices::cameraOf(camera_);
    // The camera points into this object, so the destructor destroys it while the script still
    // exists.
    fields->ModuleData = &script;
    fields->StartCapturing = startSlot;
    fields->StopCapturing = stopSlot;
    fields->GetFrame = getFrameSlot;
    fields->FreeCamera = freeSlot;
}

ScriptedCamera::~ScriptedCamera()
{
    if (camera_ != nullptr) y::devices::destroyDevice(camera_);
}

} // namespace ytest
