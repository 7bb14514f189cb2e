// The per-camera record of the RTSP camera core and the slots that the list side puts
// into each camera.
#pragma once

#include "modules/common/ModuleGuard.h"
#include "modules/rtsp/H264Decoder.h"
#include "modules/rtsp/MjpegDecoder.h"
#include "modules/rtsp/RtpReceiver.h"
#include "modules/rtsp/RtspCamera.h"

#include <condition_variable>
#include <mutex>
#include <thread>

enum class RtspCodec { none = -1, h264 = 0, jpeg = 1 };

struct RtspCamera {
    const RtspCameraProfile* profile = nullptr;
    Camera* owner = nullptr;
    void* moduleState = nullptr; // the profile's hooks' own
    char url[RtspCameraTextMax + 1] = {};       // the list's URL without a trailing "/"
    char streamUrl[RtspCameraTextMax + 1] = {}; // url followed by the profile's suffix
    char fields[RtspCameraMaxFields][RtspCameraTextMax + 1] = {};

    // While capturing; touched only by the thread that starts and stops the camera, and
    // by the decode thread between the two.
    bool prepared = false; // the profile's before-session hook ran and succeeded
    YInt32 port = 0;
    RtspSession* session = nullptr;
    RtpReceiver* receiver = nullptr;
    RtspCodec codec = RtspCodec::none;
    H264Decoder* h264 = nullptr;
    MjpegDecoder* jpeg = nullptr;
    HYImage current = nullptr; // the picture the decoder writes into
    std::thread decodeThread;

    // The hand-over between the decode thread and a frame request.
    std::mutex lock;
    std::condition_variable frameReady; // a picture was handed over, or running ended
    bool running = false;               // the decode thread may run
    bool request = false;               // a frame request waits
    HYImage ready = nullptr;            // the picture handed to the frame request
};

inline Camera* RtspCameraOf(HCamera hCamera)
{
    return reinterpret_cast<Camera*>(hCamera);
}

inline RtspCamera* RtspCameraDataOf(HCamera hCamera)
{
    return static_cast<RtspCamera*>(RtspCameraOf(hCamera)->ModuleData);
}

// The camera slots (RtspCameraCapture.cpp).
extern "C" YResult RtspCameraStartCapturing(HCamera hCamera);
extern "C" YResult RtspCameraStopCapturing(HCamera hCamera);
extern "C" YResult RtspCameraGetFrame(HCamera hCamera, HYImage* pHImage, CameraCreateImageProc createImage);
extern "C" YResult RtspCameraFreeCamera(HCamera hCamera);

// Stops a camera whose capture was started (does nothing otherwise).
YResult RtspCameraStop(RtspCamera* camera);
