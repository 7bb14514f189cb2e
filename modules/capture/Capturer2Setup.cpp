// Setting cameras up and tearing them down, the per-camera processors and callbacks, and
// the grabber operations that the capturer passes on.
#include "modules/capture/Capturer2.h"

#include "modules/capture/CaptureFactory.h"

#include <algorithm>

namespace capture {

namespace {

constexpr float defaultRate = 1.0f;
constexpr int defaultWidth = 320;
constexpr int defaultHeight = 240;
// Setup by format choice captures at most this rate.
constexpr float highestFormatRate = 15.0f;

// Setup tests an id with this before using it as an index into idToIndex_, and cameraOfSource does
// the same with the id taken from a frame.
bool isDeviceId(int deviceId)
{
    return deviceId >= 0 && deviceId < maxCameras;
}

// The count must already have been checked, since a negative one would give a bad range. A count
// of 0 works even with a NULL array, because the range is then empty.
std::vector<int32_t> copyOf(int count, const int* values)
{
    return std::vector<int32_t>(values, values + count);
}

} // namespace

// Always throws, so callers need no return after it. Where a Teardown is also needed it must run
// first, because Teardown sets lastError_ back to capturerOk and would wipe out the code stored
// here.
void Capturer2::failSetup(int32_t code, const CameraStatus& status)
{
    lastError_ = code;
    throw Capturer2SetupError(code, status);
}

// A setup starts from the empty state, with a count within the limits and every array
// that it reads present.
void Capturer2::checkSetupAllowed(int count, std::initializer_list<const int*> arrays)
{
    const CameraStatus none{};
    // Nothing has been changed when these checks fail apart from lastError_, so a refused second
    // setup leaves the running one as it was. The status passed along is all zeros, since no
    // single camera is to blame.
    if (capturing_ || cameraCount_ > 0) failSetup(capturerWrongState, none);
    if (count < 0 || count > maxCameras) failSetup(capturerBadParameter, none);
    // NULL arrays are accepted for a count of 0, because no element of them is then read.
    if (count > 0 && std::find(arrays.begin(), arrays.end(), nullptr) != arrays.end()) {
        failSetup(capturerBadParameter, none);
    }
}

// The other Setup overloads end here. The request is copied into members first, and openCameras
// then calls the lambda once for each camera that got a usable grabber. The lambda may capture
// locals by reference because it is called only before openCameras returns.
void Capturer2::Setup(int count, const int* deviceIds, float rate, const int* widths, const int* heights,
                      ICameraFrameProcessor* const* processors)
{
    checkSetupAllowed(count, {deviceIds, widths, heights});
    frameRate_ = rate;
    deviceIds_ = copyOf(count, deviceIds);
    widths_ = copyOf(count, widths);
    heights_ = copyOf(count, heights);
    openCameras(processors, [&](IVideoGrabber2* grabber, int camera) {
        std::size_t i = static_cast<std::size_t>(camera);
        return grabber->Open(deviceIds_[i], 0, rate, widths_[i], heights_[i], static_cast<IVideoCallback*>(this));
    });
}

void Capturer2::Setup(int count, const int* deviceIds, float rate, const int* widths, const int* heights)
{
    // NULL processors make openCameras install this object as the processor of each camera, unless
    // processors were installed beforehand.
    Setup(count, deviceIds, rate, widths, heights, nullptr);
}

void Capturer2::Setup(int count, const int* deviceIds, float rate, int width, int height)
{
    // The arrays are sized before the full overload has checked the count, so it is clamped here:
    // -1 gives empty arrays instead of a huge allocation. The unclamped count is still passed on,
    // so that checkSetupAllowed rejects it before any array is read.
    const std::size_t cameras = static_cast<std::size_t>(std::clamp(count, 0, maxCameras));
    std::vector<int> widths(cameras, width), heights(cameras, height);
    Setup(count, deviceIds, rate, widths.data(), heights.data());
}

void Capturer2::Setup(int count, float rate, int width, int height)
{
    std::vector<int> deviceIds(static_cast<std::size_t>(std::clamp(count, 0, maxCameras)));
    // Camera i gets device i, so a count of 3 asks for devices 0, 1 and 2.
    for (std::size_t i = 0; i < deviceIds.size(); ++i) deviceIds[i] = static_cast<int>(i);
    Setup(count, deviceIds.data(), rate, width, height);
}

void Capturer2::Setup(int count)
{
    Setup(count, defaultRate, defaultWidth, defaultHeight);
}

// Each camera's format is given as a row and a format index in its device's capabilities. All the
// formats are looked up before any camera is opened, so a bad index fails the setup early. The
// capability queries use the cached grabber, which stays until Teardown.
void Capturer2::SetupWithFormats(int count, const int* deviceIds, const int* rowIndices, const int* formatIndices,
                                 ICameraFrameProcessor* const* processors)
{
    checkSetupAllowed(count, {deviceIds, rowIndices, formatIndices});
    std::vector<int32_t> widths(static_cast<std::size_t>(count)), heights(widths.size());
    std::vector<float> rates(widths.size());
    float lowestRate = highestFormatRate;
    CameraStatus status{};
    for (int camera = 0; camera < count; ++camera) {
        const std::size_t i = static_cast<std::size_t>(camera);
        IMultipletCapabilities* caps = GetDeviceCapabilities(deviceIds[i]);
        const int row = rowIndices[i], format = formatIndices[i];
        // The order of the tests matters: the row is checked before it is used to ask for the
        // format count, and both indexes before the size and rate are read. The size and rate
        // calls report success as 0.
        bool found = caps != nullptr && row >= 0 && row < caps->GetRowCount() && format >= 0 &&
                     format < caps->GetFormatCount(row) &&
                     caps->GetFormatSize(row, format, &widths[i], &heights[i]) == 0 &&
                     caps->GetFormatFrameRate(row, format, &rates[i]) == 0;
        // Released on the good and the bad path alike; the size and rate have already been copied
        // out.
        if (caps != nullptr) caps->Release();
        if (!found) {
            status[i] = -1;
            // Also releases the grabber that the capability queries made. The status then marks
            // only the first camera whose format was not found, as the loop ends there.
            Teardown();
            failSetup(capturerFailure, status);
        }
        // A rate that is not known (0, or nothing sensible) does not limit the capture rate.
        if (rates[i] > 0) lowestRate = std::min(lowestRate, rates[i]);
    }
    frameRate_ = lowestRate;
    deviceIds_ = copyOf(count, deviceIds);
    widths_ = widths;
    heights_ = heights;
    openCameras(processors, [&](IVideoGrabber2* grabber, int camera) {
        std::size_t i = static_cast<std::size_t>(camera);
        return grabber->OpenFormat(deviceIds_[i], rowIndices[i], formatIndices[i], rates[i], widths_[i],
                                   heights_[i], static_cast<IVideoCallback*>(this));
    });
}

// Makes a queue and a grabber per camera and opens the grabber; when any camera fails
// the whole setup is undone.
void Capturer2::openCameras(ICameraFrameProcessor* const* processors, const GrabberOpener& open)
{
    const int count = static_cast<int>(deviceIds_.size());
    // Set before anything can fail; the Teardown on failure puts it back to 0, so that a new setup
    // is allowed.
    cameraCount_ = count;
    SetFrameProcessors(count, processors); // processors installed before the setup stay
    idToIndex_.fill(-1);
    queues_.clear();
    grabbers_.assign(static_cast<std::size_t>(count), nullptr);
    openedCount_ = 0;
    CameraStatus status{};
    for (int camera = 0; camera < count; ++camera) {
        const std::size_t i = static_cast<std::size_t>(camera);
        // Made even for a camera that is then skipped, so that queue i belongs to camera i.
        queues_.push_back(std::make_unique<FrameQueue>());
        // Counts as failed until the grabber is open, so each continue below leaves the -1 in
        // place. The loop goes on after a failure, and the status therefore reports on every
        // camera.
        status[i] = -1;
        if (!isDeviceId(deviceIds_[i])) continue;
        IBCommonObj* grabber = makeGrabber(nullptr);
        if (!IsVideoGrabber(grabber)) {
            if (grabber != nullptr) grabber->Release();
            continue;
        }
        // Entered before the open call, so a frame delivered while the grabber is opening can
        // already be matched to its camera. An entry left by a failed open is cleared by Teardown.
        idToIndex_[static_cast<std::size_t>(deviceIds_[i])] = camera;
        int opened = -1;
        try {
            opened = open(interfaceOf<IVideoGrabber2>(grabber, "IVideoGrabber2"), camera);
        } catch (...) {
            // An exception counts as a failed open, so the grabber is still released below and the
            // remaining cameras are still tried.
            opened = -1;
        }
        if (opened < 0) {
            // The grabber is not in grabbers_ yet, so Teardown would not release it.
            grabber->Release();
            continue;
        }
        // From here grabbers_ holds the reference, and Teardown gives it back.
        grabbers_[i] = grabber;
        status[i] = 0;
        ++openedCount_;
    }
    // With three cameras of which the second fails, openedCount_ is 2, the two open grabbers are
    // released and the exception carries 0, -1, 0.
    if (openedCount_ < count) {
        Teardown();
        failSetup(capturerFailure, status);
    }
    lastError_ = capturerOk;
}

// A new grabber from the factory; NULL when it made none or raised an exception (then
// factoryRaised, when given, is set).
IBCommonObj* Capturer2::makeGrabber(bool* factoryRaised)
{
    if (factoryRaised != nullptr) *factoryRaised = false;
    // Without a factory the result is NULL with factoryRaised false, which lets the device queries
    // tell this case from an exception.
    if (grabberFactory_ == nullptr) return nullptr;
    try {
        return grabberFactory_(grabberFactoryData_);
    } catch (...) {
        if (factoryRaised != nullptr) *factoryRaised = true;
        return nullptr;
    }
}

// Returns to the empty state that a setup requires. Callbacks and capture are stopped before
// anything they use is taken away, and the grabbers are released while the queues still exist.
// Frame callbacks and processors are forgotten too and must be installed again, whereas the
// grabber factory is kept.
void Capturer2::Teardown()
{
    StopCallbacks();
    stopCapture();
    releaseHeldFrameSet();
    // With no cameras and an empty id table, cameraOfSource answers -1 for any frame source.
    cameraCount_ = 0;
    idToIndex_.fill(-1);
    deviceIds_.clear();
    widths_.clear();
    heights_.clear();
    for (IBCommonObj* grabber : grabbers_) {
        if (grabber != nullptr) grabber->Release();
    }
    grabbers_.clear();
    queues_.clear(); // each queue drops its frames
    if (cachedGrabber_ != nullptr) cachedGrabber_->Release();
    cachedGrabber_ = nullptr;
    frameCallbacks_.clear();
    frameCallbackData_.clear();
    frameCallbacksInstalled_ = false;
    processors_.clear();
    processorsInstalled_ = false;
    openedCount_ = 0;
    frameRate_ = defaultRate;
    lastError_ = capturerOk;
}

void Capturer2::SetGrabberFactory(GrabberFactory factory, void* userData)
{
    // A cached grabber from an earlier factory stays in use for device queries until Teardown;
    // only grabbers made later come from the new one.
    grabberFactory_ = factory;
    grabberFactoryData_ = userData;
}

// Callbacks can be installed once, and stay until Teardown clears them. The arrays are copied, so
// the caller need not keep them.
bool Capturer2::SetFrameCallbacks(int count, const FrameCallback* callbacks, void* const* userData)
{
    if (capturing_) return fail(capturerWrongState);
    if (frameCallbacksInstalled_ || count < 0 || count > maxCameras) return fail(capturerBadParameter);
    if (callbacks == nullptr) return false; // nothing to install
    frameCallbacks_.assign(callbacks, callbacks + count);
    // Without user data each callback gets NULL, and the two vectors keep the same length, on
    // which frameCallbackOf relies.
    frameCallbackData_.assign(static_cast<std::size_t>(count), nullptr);
    if (userData != nullptr) frameCallbackData_.assign(userData, userData + count);
    frameCallbacksInstalled_ = true;
    return false;
}

bool Capturer2::SetFrameProcessors(int count, ICameraFrameProcessor* const* processors)
{
    if (capturing_) return fail(capturerWrongState);
    // A second installation is refused. This is what keeps processors installed before a setup
    // when openCameras calls this method again.
    if (processorsInstalled_ || count < 0 || count > maxCameras) return fail(capturerBadParameter);
    if (processors != nullptr) {
        processors_.assign(processors, processors + count);
    } else {
        processors_.assign(static_cast<std::size_t>(count), static_cast<ICameraFrameProcessor*>(this));
    }
    processorsInstalled_ = true;
    lastError_ = capturerOk;
    return false;
}

ICameraFrameProcessor* Capturer2::processorOf(int camera)
{
    return camera >= 0 && static_cast<std::size_t>(camera) < processors_.size()
               ? processors_[static_cast<std::size_t>(camera)]
               : nullptr;
}

FrameCallback Capturer2::frameCallbackOf(int camera, void** userData)
{
    // userData is left untouched when there is no such camera, so the caller must look at the
    // returned callback first.
    if (camera < 0 || static_cast<std::size_t>(camera) >= frameCallbacks_.size()) return nullptr;
    *userData = frameCallbackData_[static_cast<std::size_t>(camera)];
    return frameCallbacks_[static_cast<std::size_t>(camera)];
}

IVideoGrabber2* Capturer2::grabberOf(int camera)
{
    if (camera < 0 || static_cast<std::size_t>(camera) >= grabbers_.size()) return nullptr;
    return interfaceOf<IVideoGrabber2>(grabbers_[static_cast<std::size_t>(camera)], "IVideoGrabber2");
}

// The camera whose device id is the low 32 bits of a frame's source; -1 when none.
int Capturer2::cameraOfSource(int64_t source)
{
    // A source of 0x0000000500000002 gives device id 2. Low bits of 0xFFFFFFFF become -1, which
    // the next test rejects before the table is indexed.
    const int deviceId = static_cast<int32_t>(static_cast<uint64_t>(source) & 0xFFFFFFFFu);
    if (!isDeviceId(deviceId)) return -1;
    const int camera = idToIndex_[static_cast<std::size_t>(deviceId)];
    return camera >= 0 && camera < cameraCount_ ? camera : -1;
}

// Properties can be reached only while capturing. On NULL, lastError_ tells a wrong state, a bad
// camera index and a grabber without the interface apart, while the property methods return
// capturerFailure for all three.
IVideoGrabber2Properties* Capturer2::propertiesOf(int camera)
{
    if (!capturing_) {
        fail(capturerWrongState);
        return nullptr;
    }
    if (camera < 0 || camera >= cameraCount_) {
        fail(capturerBadParameter);
        return nullptr;
    }
    auto* properties = interfaceOf<IVideoGrabber2Properties>(grabbers_[static_cast<std::size_t>(camera)],
                                                             "IVideoGrabber2Properties");
    if (properties == nullptr) fail(capturerNotImplemented);
    return properties;
}

int Capturer2::SetProperty(int camera, int deviceId, int propertyId, int value, int flags)
{
    IVideoGrabber2Properties* properties = propertiesOf(camera);
    return properties == nullptr ? capturerFailure : properties->SetProperty(deviceId, propertyId, value, flags);
}

int Capturer2::GetProperty(int camera, int deviceId, int propertyId, int* value, int* flags)
{
    IVideoGrabber2Properties* properties = propertiesOf(camera);
    return properties == nullptr ? capturerFailure : properties->GetProperty(deviceId, propertyId, value, flags);
}

int Capturer2::GetPropertyRange(int camera, int deviceId, int propertyId, int* minimum, int* maximum, int* step,
                                int* defaultValue, int* capabilityFlags)
{
    IVideoGrabber2Properties* properties = propertiesOf(camera);
    if (properties == nullptr) return capturerFailure;
    int result = properties->GetPropertyRange(deviceId, propertyId, minimum, maximum, step, defaultValue,
                                              capabilityFlags);
    // The grabber's own result becomes the last error here, success included; SetProperty and
    // GetProperty only return it.
    lastError_ = result;
    return result;
}

// The grabber made on demand for device queries; NULL when the factory made none that is
// a grabber (factoryRaised tells whether it raised an exception).
IBCommonObj* Capturer2::cachedGrabber(bool* factoryRaised)
{
    *factoryRaised = false;
    // One grabber serves all the device queries and belongs to this object until Teardown. A
    // failed attempt is not remembered, so the next query asks the factory again.
    if (cachedGrabber_ != nullptr) return cachedGrabber_;
    IBCommonObj* made = makeGrabber(factoryRaised);
    if (!IsVideoGrabber(made)) {
        if (made != nullptr) made->Release();
        return nullptr;
    }
    cachedGrabber_ = made;
    return made;
}

template <class Interface>
Interface* Capturer2::cachedGrabberInterface(const char* name, bool* factoryRaised)
{
    return interfaceOf<Interface>(cachedGrabber(factoryRaised), name);
}

int Capturer2::GetDeviceCount()
{
    bool raised = false;
    auto* capabilities = cachedGrabberInterface<IVideoGrabber2Capabilities>("IVideoGrabber2Capabilities", &raised);
    // An exception in the factory reads as no devices, 0, while a missing grabber or interface
    // gives -1.
    if (raised) return 0;
    return capabilities == nullptr ? -1 : capabilities->GetDeviceCount();
}

// NULL covers every failure here, a raising factory included. The caller releases the result, as
// SetupWithFormats does.
IMultipletCapabilities* Capturer2::GetDeviceCapabilities(int device)
{
    bool raised = false;
    auto* capabilities = cachedGrabberInterface<IVideoGrabber2Capabilities>("IVideoGrabber2Capabilities", &raised);
    return capabilities == nullptr ? nullptr : capabilities->GetDeviceCapabilities(device);
}

int Capturer2::InitializeCom()
{
    bool raised = false;
    auto* utilities = cachedGrabberInterface<IVideoGrabber2Utilities>("IVideoGrabber2Utilities", &raised);
    if (raised) return 0;
    return utilities == nullptr ? -1 : utilities->InitializeCom(0);
}

// Goes through the cached grabber like InitializeCom, so after a Teardown a new grabber is made
// for this call.
int Capturer2::UninitializeCom()
{
    bool raised = false;
    auto* utilities = cachedGrabberInterface<IVideoGrabber2Utilities>("IVideoGrabber2Utilities", &raised);
    if (raised) return 0;
    return utilities == nullptr ? -1 : utilities->UninitializeCom(0);
}

} // namespace capture
