// The fake iris camera modules of the tests: one camera each.
//
// Builds of this file (tests/devices/CMakeLists.txt):
//   IVidmodFake        camera "FakeIris": while capturing, a thread of its own reports a
//                      synthetic iris image every few milliseconds; a synchronous
//                      capture (either entry) stores a new image through its first
//                      argument (an HYImage*) and fails with -13 when that is NULL.
//                      Every capture sets ModuleWord1 to 1 when it ran without the push
//                      callback, else to 2.
//   IVidmodEmptySlots  camera "EmptyIris" with no slot filled (FAKE_EMPTY_SLOTS)
#include "devices/IrisCameraModule.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace {

#ifndef FAKE_EMPTY_SLOTS
constexpr YUInt32 irisWidth = 64, irisHeight = 48;
constexpr YSingle irisResolution = 500;
constexpr YResult formatError = -13;

// A dark pupil in a lighter iris on a bright background.
std::array<uint8_t, irisWidth * irisHeight> syntheticIris()
{
    std::array<uint8_t, irisWidth * irisHeight> pixels{};
    for (YUInt32 y = 0; y < irisHeight; ++y) {
        for (YUInt32 x = 0; x < irisWidth; ++x) {
            int dx = static_cast<int>(x) - 32, dy = static_cast<int>(y) - 24, r2 = dx * dx + dy * dy;
            pixels[y * irisWidth + x] = r2 < 36 ? 10 : r2 < 400 ? static_cast<uint8_t>(90 + (x + y) % 40) : 220;
        }
    }
    return pixels;
}

YResult makeIris(IrisCamera* camera, HYImage* pHImage)
{
    static const std::array<uint8_t, irisWidth * irisHeight> pixels = syntheticIris();
    return camera->createImage(ypfGrayscale, irisWidth, irisHeight, 0, irisResolution, irisResolution,
                               static_cast<YInt32>(irisWidth), pixels.data(), pHImage);
}

// The one camera's capture thread.
struct Capture {
    std::thread thread;
    std::atomic<bool> stopping{false};
};

Capture capture;

IrisCamera* irisCameraOf(HIrisCamera hIrisCamera);

void pushIrises(IrisCamera* camera)
{
    while (!capture.stopping.load()) {
        IrisesAcquiredProc callback = camera->IrisesAcquiredCallback;
        HYImage image = nullptr;
        if (callback != nullptr && makeIris(camera, &image) >= 0) callback(&camera->base, &image, 1, camera->CallbackParameter);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

YResult stopCapturing(HIrisCamera /*hIrisCamera*/)
{
    capture.stopping = true;
    if (capture.thread.joinable()) capture.thread.join();
    return 0;
}

YResult startCapturing(HIrisCamera hIrisCamera)
{
    try {
        stopCapturing(hIrisCamera);
        capture.stopping = false;
        capture.thread = std::thread(pushIrises, irisCameraOf(hIrisCamera));
        return 0;
    } catch (...) {
        return -1;
    }
}

YResult captureOne(HIrisCamera hIrisCamera, void* argument1, void* /*argument2*/)
{
    IrisCamera* camera = irisCameraOf(hIrisCamera);
    camera->ModuleWord1 = camera->IrisesAcquiredCallback == nullptr ? 1 : 2;
    if (argument1 == nullptr) return formatError;
    return makeIris(camera, static_cast<HYImage*>(argument1));
}

YResult freeCamera(HIrisCamera hIrisCamera)
{
    return stopCapturing(hIrisCamera);
}
#endif

IrisCamera* irisCameraOf(HIrisCamera hIrisCamera) { return reinterpret_cast<IrisCamera*>(hIrisCamera); }

} // namespace

extern "C" YResult Initialize(YList* pIrisCameras, IrisCameraCreateProc createIrisCamera)
{
    try {
        HIrisCamera hIrisCamera = nullptr;
        YResult result = createIrisCamera(&hIrisCamera);
        if (result < 0) return result;
        IrisCamera* camera = irisCameraOf(hIrisCamera);
#ifdef FAKE_EMPTY_SLOTS
        static YWChar id[] = L"EmptyIris";
#else
        static YWChar id[] = L"FakeIris";
        camera->StartCapturing = startCapturing;
        camera->StopCapturing = stopCapturing;
        camera->Capture = captureOne;
        camera->CaptureDirect = captureOne;
        camera->FreeCamera = freeCamera;
#endif
        camera->Id = id;
        if (pIrisCameras->Count >= pIrisCameras->Capacity) return 0; // full: the host frees it
        static_cast<HIrisCamera*>(pIrisCameras->Items)[pIrisCameras->Count++] = hIrisCamera;
        return 0;
    } catch (...) {
        return -1;
    }
}

// Every thread goes with FreeCamera; nothing else is held.
extern "C" YResult Uninitialize(void)
{
    return 0;
}
