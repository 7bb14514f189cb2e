// Starting and stopping capture, and frame sets: one frame per camera, all taken around
// one instant, held by the caller until released.
#include "modules/capture/Capturer2.h"

#include "modules/capture/PerformanceCounter.h"

#include <chrono>
#include <limits>

namespace capture {

namespace {

using std::chrono::milliseconds;

// The frames of several cameras must lie within two frame periods of the instant (this
// figure divided by the rate units, in microseconds), one camera's within four.
constexpr int64_t severalCamerasTolerance = 1'000'000'000;
constexpr int64_t oneCameraTolerance = 2'000'000'000;
// Rate used for the waits when the capture rate is unknown or makes no sense.
constexpr double fallbackRate = 15.0;

int64_t microsecondsNow()
{
    return ticksToMicroseconds(performanceCounter(), performanceFrequency);
}

} // namespace

// frameRate × 1000 × 0.5, truncated: the waits and tolerances are figures divided by it
// (2,000,000 / units milliseconds are four frame periods).
int32_t Capturer2::rateUnits()
{
    double units = static_cast<double>(frameRate_) * 1000 * 0.5;
    if (!(units >= 1)) units = fallbackRate * 1000 * 0.5; // 0, negative or NaN
    return static_cast<int32_t>(std::min(units, static_cast<double>(std::numeric_limits<int32_t>::max())));
}

bool Capturer2::GrabFrameSet()
{
    if (!capturing_ || cameraCount_ == 0) return fail(capturerWrongState);
    if (callbackThread_.running) return fail(capturerWrongState);
    if (!frameSet_.empty()) return fail(capturerAlreadyDone);
    const int64_t baseTolerance = cameraCount_ > 1 ? severalCamerasTolerance : oneCameraTolerance;
    switch (grabFrameSet(baseTolerance / rateUnits(), nullptr)) {
    case GrabOutcome::taken:
        lastError_ = capturerOk;
        return false;
    case GrabOutcome::selectTimedOut:
        return fail(capturerFailure);
    default:
        return fail(capturerNoFrames);
    }
}

// Waits for new frames and selects, camera by camera, the frame nearest to the instant
// sampled for the attempt, until every camera has one within tolerance or no frame
// comes within the wait. A stop event, when given, ends the waits.
Capturer2::GrabOutcome Capturer2::grabFrameSet(int64_t tolerance, platform::Event* stopEvent)
{
    const int32_t units = rateUnits();
    const milliseconds waitNew(2'000'000 / units);
    const milliseconds waitSelect(1'000'000 / units);
    auto waitForNewFrame = [&] {
        const platform::Deadline deadline = platform::deadlineAfter(waitNew);
        if (stopEvent == nullptr) return newFrameEvent_.waitUntil(deadline) ? GrabOutcome::taken : GrabOutcome::noFrames;
        switch (platform::waitForAny({stopEvent, &newFrameEvent_}, deadline)) {
        case 0:
            return GrabOutcome::stopped;
        case 1:
            return GrabOutcome::taken;
        default:
            return GrabOutcome::noFrames;
        }
    };

    int64_t now = microsecondsNow();
    GrabOutcome waited = waitForNewFrame();
    if (waited != GrabOutcome::taken) return waited;
    std::vector<platform::Event*> selectedEvents;
    for (auto& queue : queues_) selectedEvents.push_back(&queue->SelectedEvent());
    for (;;) {
        newFrameEvent_.reset();
        for (auto& queue : queues_) queue->Select(now, tolerance);
        if (!platform::waitForAll(selectedEvents, platform::deadlineAfter(waitSelect))) {
            unselectAll();
            return GrabOutcome::selectTimedOut;
        }
        if (tryToTakeFrameSet()) return GrabOutcome::taken;
        now = microsecondsNow();
        waited = waitForNewFrame();
        if (waited != GrabOutcome::taken) {
            // No set this time: the frames chosen so far may be dropped again.
            unselectAll();
            return waited;
        }
    }
}

// Takes every camera's selected frame as the held set, when every camera has one.
bool Capturer2::tryToTakeFrameSet()
{
    std::vector<IFrameImageData*> frames;
    for (auto& queue : queues_) {
        IFrameImageData* frame = queue->Selected();
        if (frame == nullptr) return false;
        frames.push_back(frame);
    }
    for (auto& queue : queues_) queue->Commit();
    frameSet_ = std::move(frames);
    return true;
}

void Capturer2::unselectAll()
{
    for (auto& queue : queues_) queue->Unselect();
}

IFrameImageData* Capturer2::heldFrame(int camera)
{
    if (callbackThread_.running || cameraCount_ == 0 || frameSet_.empty()) {
        fail(capturerWrongState);
        return nullptr;
    }
    if (camera < 0 || camera >= cameraCount_) {
        fail(capturerBadParameter);
        return nullptr;
    }
    return frameSet_[static_cast<std::size_t>(camera)];
}

// The held frame of the camera when the plane lies within its planes and its data;
// offset receives the plane's place in the data.
IFrameImageData* Capturer2::heldFramePlane(int camera, int plane, int64_t* offset)
{
    IFrameImageData* frame = heldFrame(camera);
    if (frame == nullptr) return nullptr;
    if (plane < 0 || plane >= frame->GetPlaneCount() || plane >= maxFramePlanes) {
        fail(capturerBadParameter);
        return nullptr;
    }
    const FramePlaneFormat* first = frame->GetPlaneFormat(0);
    *offset = int64_t{plane} * first->stride * first->height;
    if (frame->GetDataSize() < *offset) {
        fail(capturerTotalFailure);
        return nullptr;
    }
    lastError_ = capturerOk;
    return frame;
}

FramePlaneFormat* Capturer2::GetFrameFormat(int camera, int plane)
{
    IFrameImageData* frame = heldFrame(camera);
    if (frame == nullptr) return nullptr;
    FramePlaneFormat* format = frame->GetPlaneFormat(plane);
    if (format == nullptr) {
        fail(capturerBadParameter);
        return nullptr;
    }
    lastError_ = capturerOk;
    return format;
}

uint8_t* Capturer2::GetFramePlane(int camera, int plane)
{
    int64_t offset = 0;
    IFrameImageData* frame = heldFramePlane(camera, plane, &offset);
    return frame == nullptr ? nullptr : frame->GetData() + offset;
}

HYImage Capturer2::GetFrameImage(int camera, int plane)
{
    int64_t offset = 0;
    IFrameImageData* frame = heldFramePlane(camera, plane, &offset);
    return frame == nullptr ? nullptr : frame->GetImage();
}

bool Capturer2::ReleaseFrameSet()
{
    if (callbackThread_.running || !capturing_ || frameSet_.empty()) return fail(capturerWrongState);
    releaseHeldFrameSet();
    lastError_ = capturerOk;
    return false;
}

bool Capturer2::ReleaseFrameSetQuietly()
{
    if (!capturing_ || frameSet_.empty()) return true;
    releaseHeldFrameSet();
    return false;
}

void Capturer2::releaseHeldFrameSet()
{
    for (IFrameImageData* frame : frameSet_) discardFrame(frame);
    frameSet_.clear();
}

bool Capturer2::Start()
{
    if (capturing_) return fail(capturerAlreadyDone);
    const int count = cameraCount_;
    int failedCamera = -1;
    for (int camera = 0; camera < count && failedCamera < 0; ++camera) {
        if (ICameraFrameProcessor* processor = processorOf(camera)) {
            processor->Begin(widths_[static_cast<std::size_t>(camera)], heights_[static_cast<std::size_t>(camera)]);
        }
        IVideoGrabber2* grabber = grabberOf(camera);
        if (grabber == nullptr || grabber->StartGrabbing() < 0) failedCamera = camera;
    }
    if (failedCamera < 0) {
        capturing_ = true;
        lastError_ = capturerOk;
        return false;
    }
    // Undo what was started: every camera that began also ends.
    for (int camera = 0; camera <= failedCamera; ++camera) {
        IVideoGrabber2* grabber = grabberOf(camera);
        if (camera < failedCamera && grabber != nullptr) grabber->StopGrabbing();
        if (ICameraFrameProcessor* processor = processorOf(camera)) processor->End();
    }
    return fail(capturerBadParameter);
}

bool Capturer2::Stop()
{
    // While the callback thread runs it holds the frame sets: StopCallbacks ends it.
    if (!capturing_ || callbackThread_.thread.joinable()) return fail(capturerWrongState);
    stopCapture();
    lastError_ = capturerOk;
    return false;
}

void Capturer2::stopCapture()
{
    if (!capturing_) return;
    capturing_ = false;
    for (int camera = 0; camera < cameraCount_; ++camera) {
        if (IVideoGrabber2* grabber = grabberOf(camera)) grabber->StopGrabbing();
        if (ICameraFrameProcessor* processor = processorOf(camera)) processor->End();
    }
    releaseHeldFrameSet();
}

} // namespace capture
