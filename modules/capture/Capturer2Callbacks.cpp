// Capture with the capturer's own thread, which takes frame sets and hands each one to a
// callback or handler until told to stop.
#include "modules/capture/Capturer2.h"

#include <system_error>

namespace capture {

namespace {

// The callback thread's frames lie within twenty frame periods of the instant (this
// figure divided by the rate units), whatever the camera count.
constexpr int64_t callbackThreadTolerance = 10'000'000'000;

} // namespace

bool Capturer2::StartWithCallback(FrameSetCallback callback, void* userData)
{
    if (capturing_) return fail(capturerWrongState);
    if (callback == nullptr) return fail(capturerBadParameter);
    return startCallbackThread(callback, userData, nullptr);
}

bool Capturer2::StartWithHandler(IFrameSetHandler* handler)
{
    if (capturing_) return fail(capturerWrongState);
    if (handler == nullptr) return fail(capturerBadParameter);
    return startCallbackThread(nullptr, nullptr, handler);
}

// Starts the thread, which waits for the start event, then capture. When capture does
// not start the thread learns it at the start event, ends, and is joined here.
bool Capturer2::startCallbackThread(FrameSetCallback callback, void* userData, IFrameSetHandler* handler)
{
    CallbackThread& block = callbackThread_;
    block.callback = callback;
    block.userData = userData;
    block.handler = handler;
    block.startEvent = std::make_unique<platform::Event>(platform::EventReset::automatic);
    block.stopEvent = std::make_unique<platform::Event>(platform::EventReset::manual);
    block.running = false;
    try {
        block.thread = std::thread(&Capturer2::runCallbackThread, this);
    } catch (const std::system_error&) {
        endCallbackThread();
        return fail(capturerFailure);
    }
    if (handler != nullptr) handler->OnStart(widths_.data(), heights_.data(), cameraCount_);
    if (Start()) {
        if (handler != nullptr) handler->OnStop();
        const int32_t startResult = lastError_;
        block.startEvent->set();
        endCallbackThread();
        return fail(startResult);
    }
    block.running = true;
    block.startEvent->set();
    lastError_ = capturerOk;
    return false;
}

bool Capturer2::StopCallbacks()
{
    CallbackThread& block = callbackThread_;
    if (!capturing_ || !block.thread.joinable()) return fail(capturerWrongState);
    block.stopEvent->set(); // also ends the thread's waits for frames
    IFrameSetHandler* handler = block.handler;
    endCallbackThread();
    stopCapture();
    if (handler != nullptr) handler->OnStop();
    lastError_ = capturerOk;
    return false;
}

// Joins the thread (when there is one) and clears the block.
void Capturer2::endCallbackThread()
{
    CallbackThread& block = callbackThread_;
    if (block.thread.joinable()) block.thread.join();
    block.running = false;
    block.startEvent.reset();
    block.stopEvent.reset();
    block.callback = nullptr;
    block.userData = nullptr;
    block.handler = nullptr;
}

void Capturer2::runCallbackThread()
{
    CallbackThread& block = callbackThread_;
    block.startEvent->wait();
    if (!block.running) return;
    const int64_t tolerance = callbackThreadTolerance / rateUnits();
    while (!block.stopEvent->tryTake()) {
        if (!capturing_ || cameraCount_ == 0 || !frameSet_.empty()) {
            // Nothing can come in this state: wait to be stopped.
            block.stopEvent->wait();
            break;
        }
        if (grabFrameSet(tolerance, block.stopEvent.get()) == GrabOutcome::taken) {
            const int count = cameraCount_;
            if (block.callback != nullptr) {
                block.callback(frameSet_.data(), count, block.userData);
            } else {
                block.handler->OnFrameSet(frameSet_.data(), count);
            }
        }
        ReleaseFrameSetQuietly();
    }
}

} // namespace capture
