// The capturer as an object: names, result texts, interfaces by name, and the frames
// that grabbers deliver.
#include "modules/capture/Capturer2.h"

#include "modules/capture/CaptureFactory.h"
#include "modules/capture/FrameConversion.h"
#include "modules/capture/PerformanceCounter.h"

#include <cstring>

namespace capture {

namespace {

// The default grabber factory: the library's capture-device grabber.
IBCommonObj* makeVideoGrabber2(void*)
{
    return Capturer2CreateObject("VideoGrabber2");
}

struct ResultText {
    int32_t code;
    const char* text;
};

constexpr ResultText resultTexts[] = {
    {capturerTotalFailure, "Total failure or a very serious error that requires immediate actions"},
    {capturerIgnorableFailure, "Failed, but can be ignored"},
    {capturerFailure, "General failure"},
    {capturerOk, "OK"},
    {capturerOutOfMemory, "Memory allocation failed"},
    {capturerBadParameter, "Wrong parameter passed to the function"},
    {capturerNotImplemented, "Requested functionality not implemented"},
    {capturerWrongState, "This functionality cannot be used in this state"},
    {capturerAlreadyDone, "This functionality cannot be used more than once"},
    {capturerTimeout, "Timeout occoured before requested functionality could finish"},
    {capturerBadPointer, "Tried to access bad(NULL or not valid) pointer"},
    {capturerNoFrames, "No frames available for retreival"},
};

} // namespace

Capturer2::Capturer2() : grabberFactory_(makeVideoGrabber2)
{
    // The array has no initializer, so its entries would otherwise be indeterminate; -1 can never
    // be a camera index.
    idToIndex_.fill(-1);
}

Capturer2::~Capturer2()
{
    // Release and Destroy both end up here, whatever the flags, so neither needs its own cleanup.
    Teardown();
}

void Capturer2::Destroy(int flags)
{
    destroyObject(this, flags);
}

int Capturer2::Release()
{
    delete this;
    return 0;
}

const char* Capturer2::GetErrorDescription(int code)
{
    // Codes missing from the table fall through to a fixed text, so the result is never NULL.
    for (const ResultText& entry : resultTexts) {
        if (entry.code == code) return entry.text;
    }
    return "Unknown error code";
}

const char* Capturer2::GetLastErrorDescription()
{
    return GetErrorDescription(lastError_);
}

IBCommon* Capturer2::QueryInterface(const char* name)
{
    // Each query overwrites the last result, even on success, so an earlier error must be read
    // before asking for an interface.
    lastError_ = capturerOk;
    if (name != nullptr) {
        if (std::strcmp(name, "ICapturer2") == 0) return static_cast<ICapturer2*>(this);
        if (std::strcmp(name, "ICapturer2Utilities") == 0) return static_cast<ICapturer2Utilities*>(this);
        // The enumerator is a member, so this pointer dies with the capturer.
        if (std::strcmp(name, "Enumerator") == 0) return static_cast<IBEnumerator*>(&enumerator_);
    }
    lastError_ = capturerNotImplemented;
    return nullptr;
}

int64_t Capturer2::GetPerformanceCounter()
{
    return performanceCounter();
}

int64_t Capturer2::GetPerformanceFrequency()
{
    return performanceFrequency;
}

bool Capturer2::ProcessFrame(IFrameImageData* destination, IFrameImageData* source)
{
    return convertGrabbedFrame(destination, source);
}

void Capturer2::OnFrame(IFrameImageData* source)
{
    // Start sets capturing_ only after every grabber runs, and stopCapture clears it before
    // stopping them, so frames delivered in between are dropped here.
    if (source == nullptr || !capturing_ || cameraCount_ <= 0) return;
    const int camera = cameraOfSource(source->GetSource());
    if (camera < 0) return; // a source that no camera of this setup has

    IFrameImageData* frame = source->NewFrame();
    if (frame == nullptr) return;
    bool failed = false;
    void* userData = nullptr;
    // A processor takes precedence over a callback. With neither, the frame is queued just as
    // NewFrame returned it. Both report failure alike: true from the processor, nonzero from the
    // callback.
    if (ICameraFrameProcessor* processor = processorOf(camera)) {
        failed = processor->ProcessFrame(frame, source);
    } else if (FrameCallback callback = frameCallbackOf(camera, &userData)) {
        failed = callback(frame, source, userData) != 0;
    }
    if (failed) {
        // A failed frame never reaches the queue, so it has to be discarded here.
        discardFrame(frame);
        return;
    }
    queues_[static_cast<std::size_t>(camera)]->Push(frame);
    // Set only after the push, so that a consumer woken by it finds the frame queued. The event is
    // manual-reset and stays set until grabFrameSet resets it before selecting.
    newFrameEvent_.set();
}

} // namespace capture
