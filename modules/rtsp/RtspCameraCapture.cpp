// The capture side of the RTSP camera core: starting and stopping the stream, the
// decode thread, the frame request and freeing a camera.
#include "modules/rtsp/RtspCameraInternal.h"

#include "core/YCheck.h"
#include "core/YErrors.h"
#include "core/YMemory.h"
#include "core/YParameterStorage.h"
#include "modules/common/CameraFrame.h"
#include "platform/clock.h"

#include <chrono>
#include <cstring>
#include <string>

namespace {

using namespace std::chrono_literals;

constexpr int rtspPort = 554;
// The camera ends a session that hears nothing for a while: a keep-alive goes out when
// this many milliseconds passed since the last one.
constexpr uint32_t keepAliveInterval = 5000;
// The longest a frame request waits for a picture.
constexpr auto frameWait = 1000ms;

constexpr wchar_t streamEnded[] =
    L"There was some error while decoding the stream. Probably the connection with the camera was terminated.";

std::wstring lastMessage()
{
    const YErrorRecord* record = YErrorGetLast();
    YResult length = record != nullptr ? YErrorGetMessageW(record, nullptr) : -1;
    if (length <= 0) return {};
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    YErrorGetMessageW(record, text.data());
    text.resize(static_cast<size_t>(length));
    return text;
}

YResult chooseDecoder(RtspCamera* camera)
{
    const char* rtpmap = camera->session->rtpmap;
    if (std::strstr(rtpmap, "H264/90000") != nullptr) {
        Y_RETURN_IF_FAILED(H264DecoderCreate(camera->session->fmtp, &camera->h264));
        camera->codec = RtspCodec::h264;
        return Y_OK;
    }
    if (std::strstr(rtpmap, "JPEG/90000") != nullptr) {
        Y_RETURN_IF_FAILED(MjpegDecoderCreate(&camera->jpeg));
        camera->codec = RtspCodec::jpeg;
        return Y_OK;
    }
    camera->codec = RtspCodec::none;
    return y::raise(Y_ERROR_NOT_SUPPORTED, L"Codec not supported");
}

YResult decodePacket(RtspCamera* camera, YInt32 length, const uint8_t* packet, YInt32* pictureReady)
{
    if (camera->codec == RtspCodec::h264)
        return H264DecodePayload(length, packet, camera->h264, &camera->current, pictureReady);
    return JpegDecodePayload(length, camera->jpeg, packet, &camera->current, pictureReady);
}

bool isRunning(RtspCamera* camera)
{
    std::lock_guard<std::mutex> guard(camera->lock);
    return camera->running;
}

// Hands the current picture to a waiting frame request; a picture nobody asked for
// stays in current and is overwritten by the next one.
void handOver(RtspCamera* camera)
{
    std::lock_guard<std::mutex> guard(camera->lock);
    if (!camera->request || camera->current == nullptr) return;
    YObjectFree(camera->ready); // none is left here: a request takes what it was given
    camera->ready = camera->current;
    camera->current = nullptr;
    camera->request = false;
    camera->frameReady.notify_all();
}

// One pass over a popped packet; false when the thread must end after it.
bool takePacket(RtspCamera* camera, uint8_t* packet, YInt32 length, bool running)
{
    bool goOn = running && camera->receiver != nullptr && camera->codec != RtspCodec::none;
    YInt32 pictureReady = 0;
    if (goOn) {
        YResult result = decodePacket(camera, length, packet, &pictureReady);
        // -8: the decoder cannot go on with this stream; other failures drop the packet.
        if (result == Y_ERROR_OVERFLOW) goOn = false;
        if (pictureReady != 0) handOver(camera);
    }
    YMemFree(packet);
    return goOn;
}

void decodeLoop(RtspCamera* camera)
{
    uint32_t lastKeepAlive = platform::tickCount();
    for (;;) {
        // A stop clears running and then wakes a pop that waits, or the next pop: the
        // flag is read before every pop so that no pass waits on after a stop.
        bool running = isRunning(camera);
        if (!running) break;
        if (platform::tickCount() - lastKeepAlive > keepAliveInterval) {
            if (camera->session != nullptr) RtspKeepAlive(camera->session); // failure is the next requests' concern
            lastKeepAlive = platform::tickCount();
            if (camera->session == nullptr) break;
        }
        if (camera->receiver == nullptr) break;
        uint8_t* packet = nullptr;
        YResult popped = RtpQueuePop(&packet, camera->receiver);
        if (popped >= 0) {
            if (!takePacket(camera, packet, popped, running)) break;
        } else if (popped == Y_ERROR_OVERFLOW || popped == Y_ERROR_ARGUMENT_NULL) {
            break;
        }
    }
}

void decodeThread(RtspCamera* camera)
{
    try {
        decodeLoop(camera);
    } catch (...) {
        // An exception ends the stream like any other failure of the thread.
    }
    std::lock_guard<std::mutex> guard(camera->lock);
    camera->running = false;
    camera->frameReady.notify_all();
}

// Releases what a start made, in the reverse order.
void release(RtspCamera* camera)
{
    RtpReceiverFree(camera->receiver);
    camera->receiver = nullptr;
    H264DecoderFree(camera->h264);
    camera->h264 = nullptr;
    MjpegDecoderFree(camera->jpeg);
    camera->jpeg = nullptr;
    camera->codec = RtspCodec::none;
    if (camera->session != nullptr) {
        RtspTeardown(camera->session); // a camera that does not answer is left all the same
        RtspSessionFree(camera->session);
        camera->session = nullptr;
    }
    if (camera->prepared) {
        camera->prepared = false;
        if (camera->profile->afterTeardown != nullptr) camera->profile->afterTeardown(camera);
    }
    YObjectFree(camera->current);
    camera->current = nullptr;
    std::lock_guard<std::mutex> guard(camera->lock);
    YObjectFree(camera->ready);
    camera->ready = nullptr;
    camera->request = false;
}

YResult start(RtspCamera* camera)
{
    // A camera that was not stopped is stopped first, so that nothing of it leaks.
    RtspCameraStop(camera);
    const RtspCameraProfile& profile = *camera->profile;
    if (profile.beforeSession != nullptr) Y_RETURN_IF_FAILED(profile.beforeSession(camera));
    camera->prepared = true;
    camera->port = rtspPort;
    YResult result = profile.openSession != nullptr
                         ? profile.openSession(camera, camera->port, &camera->session)
                         : RtspSessionOpen(profile.form, camera->port, camera->streamUrl, &camera->session);
    if (result >= 0) result = chooseDecoder(camera);
    if (result >= 0) {
        result = RtpReceiverCreate(camera->streamUrl, camera->session->clientPort, camera->session->payloadType,
                                   camera->session->socket, &camera->receiver);
    }
    if (result >= 0) result = RtspPlay(camera->session);
    if (result >= 0) {
        {
            std::lock_guard<std::mutex> guard(camera->lock);
            camera->running = true;
        }
        try {
            camera->decodeThread = std::thread(decodeThread, camera);
        } catch (const std::system_error&) {
            std::lock_guard<std::mutex> guard(camera->lock);
            camera->running = false;
            result = y::raise(Y_ERROR_FAILED, L"Could not start the decode thread");
        }
    }
    if (result < 0) {
        // The failure is what the caller learns of, not what the clean-up meets.
        std::wstring message = lastMessage();
        release(camera);
        YErrorClear();
        y::raise(result, message.empty() ? nullptr : message.c_str());
    }
    return result;
}

// Waits up to a second for a picture; takes it out of ready.
YResult waitForPicture(RtspCamera* camera, HYImage* picture)
{
    std::unique_lock<std::mutex> guard(camera->lock);
    if (!camera->running) return y::raise(Y_ERROR_INVALID_OPERATION, streamEnded);
    camera->request = true;
    camera->frameReady.wait_for(guard, frameWait, [&] { return camera->ready != nullptr || !camera->running; });
    // The request is withdrawn under the lock: a picture handed over meanwhile is taken.
    camera->request = false;
    *picture = camera->ready;
    camera->ready = nullptr;
    if (*picture != nullptr) return Y_OK;
    if (!camera->running) return y::raise(Y_ERROR_INVALID_OPERATION, streamEnded);
    return y::raise(Y_ERROR_IO, L"No picture came from the camera within a second");
}

} // namespace

YResult RtspCameraStop(RtspCamera* camera)
{
    if (!camera->prepared && camera->session == nullptr && !camera->decodeThread.joinable()) return Y_OK;
    {
        std::lock_guard<std::mutex> guard(camera->lock);
        camera->running = false;
        camera->frameReady.notify_all();
    }
    if (camera->receiver != nullptr) RtpQueueWake(camera->receiver);
    if (camera->decodeThread.joinable()) camera->decodeThread.join();
    release(camera);
    return Y_OK;
}

extern "C" YResult RtspCameraStartCapturing(HCamera hCamera)
{
    YErrorClear();
    return ModuleGuarded([&] { return start(RtspCameraDataOf(hCamera)); });
}

extern "C" YResult RtspCameraStopCapturing(HCamera hCamera)
{
    YErrorClear();
    return ModuleGuarded([&] { return RtspCameraStop(RtspCameraDataOf(hCamera)); });
}

extern "C" YResult RtspCameraGetFrame(HCamera hCamera, HYImage* pHImage, CameraCreateImageProc createImage)
{
    YErrorClear();
    return ModuleGuarded([&] {
        Y_CHECK_NOT_NULL(pHImage);
        Y_CHECK_NOT_NULL(createImage);
        *pHImage = nullptr;
        HYImage picture = nullptr;
        Y_RETURN_IF_FAILED(waitForPicture(RtspCameraDataOf(hCamera), &picture));
        YResult result = CameraDeliverImage(picture, pHImage, createImage);
        YObjectFree(picture);
        return result;
    });
}

extern "C" YResult RtspCameraFreeCamera(HCamera hCamera)
{
    Camera* camera = RtspCameraOf(hCamera);
    return ModuleGuarded([&] {
        auto* data = static_cast<RtspCamera*>(camera->ModuleData);
        if (data != nullptr) {
            // Whatever the capturing flag says, no thread or session outlives its camera.
            RtspCameraStop(data);
            // Credentials that the list held are not left in freed memory.
            y::parameters::wipe(data->fields, sizeof data->fields);
            y::parameters::wipe(data->url, sizeof data->url);
            y::parameters::wipe(data->streamUrl, sizeof data->streamUrl);
            delete data;
            camera->ModuleData = nullptr;
        }
        YMemFree(camera->Id);
        camera->Id = nullptr;
        YListFree(&camera->VideoFormats);
        return Y_OK;
    });
}
