// The scripted Prosilica cameras (support/fake_pvapi.h) and the PvAPI layer's calls
// over them. Frames are filled on the thread that waits for them.
#include "support/fake_pvapi.h"

#include "platform/vendor/pvapi.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace ytest::fake_pvapi {

namespace {

// One scripted camera: its attributes, plus the connection and capture state that the Pv calls
// change.
struct CameraState {
    Camera camera;
    uint32_t access = 0;     // 0 closed
    bool capturing = false;  // PvCaptureStart .. PvCaptureEnd
    bool acquiring = false;  // AcquisitionStart .. AcquisitionStop
    // Points at the caller's own frame, which must outlive its time in the queue; a camera holds
    // one at a time.
    PvFrame* queued = nullptr;
    // Number of the next frame, which also seeds its pixels. Closing the camera or ending capture
    // does not restart it.
    uint32_t frames = 0;
};

struct State {
    bool present = true;
    bool initialized = false;
    std::vector<CameraState> cameras;
    // Failures still to come, keyed by a function name or by "function(argument)".
    std::map<std::string, int> failures;
    bool stalled = false;
    std::vector<std::string> calls;
};

// Guards everything in state(). The helpers that touch the state expect it to be held already; it
// is not recursive, so they must not lock it themselves.
std::mutex mutex;
// Signalled after changes that can settle a waiting PvCaptureWaitForFrameDone: a new queue,
// acquisition, stall or reset.
std::condition_variable changed;

// Built on first use, so a test that never calls reset still finds two standard cameras.
State& state()
{
    static State instance = [] {
        State s;
        s.cameras = {CameraState{standardCamera(1)}, CameraState{standardCamera(2)}};
        return s;
    }();
    return instance;
}

// Uses up one scripted failure for the key. A count that starts negative does not stop at zero, so
// -1 fails call after call.
bool consumeFailure(const std::string& key)
{
    auto failure = state().failures.find(key);
    if (failure == state().failures.end() || failure->second == 0) return false;
    --failure->second;
    return true;
}

// Logs the call; true when it is to fail.
bool enter(const char* function, const char* argument = nullptr)
{
    std::string full = argument != nullptr ? std::string(function) + "(" + argument + ")" : function;
    state().calls.push_back(full);
    // The key with the argument is tried first, and a match there leaves the plain function's
    // count alone. One call to PvAttrUint32Get(Width) therefore uses up at most one failure.
    return consumeFailure(full) || (argument != nullptr && consumeFailure(function));
}

// The pointer leads into the cameras vector and is good only until reset replaces it, so it must
// not be kept while the mutex is released.
CameraState* byId(uint32_t uniqueId)
{
    for (CameraState& c : state().cameras)
        if (c.camera.uniqueId == uniqueId) return &c;
    return nullptr;
}

// The open camera of a handle (handles are the unique ids).
CameraState* byHandle(PvHandle handle)
{
    CameraState* c = byId(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle)));
    return c != nullptr && c->access != 0 ? c : nullptr;
}

// Computed from the current attributes, so a changed Width or PixelFormat shows at once: 640 x 480
// in Bgr24 is 921600 bytes. An attribute missing from the maps makes at() throw.
uint32_t totalBytesPerFrame(const Camera& camera)
{
    return camera.uints.at("Width") * camera.uints.at("Height") * bytesPerPixel(camera.enums.at("PixelFormat"));
}

// Fills the queued frame: byte i of frame n is n + i (mod 256), cut at the buffer's end
// as a camera would drop what does not fit.
void fill(CameraState& c)
{
    PvFrame* frame = c.queued;
    const uint32_t bytes = totalBytesPerFrame(c.camera);
    const uint32_t written = std::min(bytes, frame->ImageBufferSize);
    auto* pixels = static_cast<uint8_t*>(frame->ImageBuffer);
    // Frame 3 starts 3, 4, 5, and its byte 253 wraps to 0, so a test can tell frames apart by
    // their content.
    for (uint32_t i = 0; i < written; ++i) pixels[i] = static_cast<uint8_t>(c.frames + i);
    frame->Width = c.camera.uints.at("Width");
    frame->Height = c.camera.uints.at("Height");
    frame->ImageSize = written;
    frame->FrameCount = c.frames++;
    // Status 0 is a whole frame and 1 a cut one: a 100-byte buffer for a 300-byte frame gets 100
    // bytes and status 1.
    frame->Status = written == bytes ? 0 : 1;
    // Taking the frame off the queue makes room for the next PvCaptureQueueFrame.
    c.queued = nullptr;
}

// A frame still queued when the camera closes is given back; a buffer freed before that
// is written here, as a late transfer would (and ASan reports).
void giveBack(CameraState& c)
{
    if (c.queued == nullptr) return;
    if (c.queued->ImageBufferSize > 0) static_cast<uint8_t*>(c.queued->ImageBuffer)[0] = 0xEE;
    c.queued = nullptr;
}

} // namespace

Camera standardCamera(uint32_t uniqueId)
{
    Camera camera;
    camera.uniqueId = uniqueId;
    camera.serial = "02-2110A-0600" + std::to_string(uniqueId);
    return camera;
}

uint32_t bytesPerPixel(const std::string& pixelFormat)
{
    static const std::map<std::string, uint32_t> sizes = {
        {"Mono8", 1}, {"Mono16", 2}, {"Bayer8", 1}, {"Bayer16", 2}, {"Rgb24", 3}, {"Bgr24", 3}, {"Rgba32", 4},
        {"Bgra32", 4}, {"Rgb48", 6}, {"Yuv411", 2}, {"Yuv422", 2}, {"Yuv444", 3}};
    auto found = sizes.find(pixelFormat);
    // An unknown format counts as one byte per pixel, so a frame size can still be computed.
    return found == sizes.end() ? 1 : found->second;
}

void reset(const std::vector<Camera>& cameras, bool libraryPresent)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Drops scripted failures, the call log, the stall and every open camera. State{} has no
        // cameras, unlike the first-use state, so the list is filled afterwards.
        state() = State{};
        state().present = libraryPresent;
        for (const Camera& camera : cameras) state().cameras.push_back(CameraState{camera});
    }
    // A thread still waiting for a frame wakes, finds its frame no longer queued and fails.
    changed.notify_all();
}

void resetStandard()
{
    reset({standardCamera(1), standardCamera(2)});
}

void failCall(const std::string& call, int times)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Replaces the count left for this key instead of adding to it.
    state().failures[call] = times;
}

// While stalled, a wait for a queued frame runs into its timeout; lifting the stall wakes the
// waiters, which can then fill their frames.
void stall(bool stalled)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        state().stalled = stalled;
    }
    changed.notify_all();
}

void setUint32(uint32_t uniqueId, const std::string& name, uint32_t value)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Skips the range check, the call log and the need for an open camera, so a test can set
    // values that PvAttrUint32Set refuses. An unknown id is ignored.
    if (CameraState* c = byId(uniqueId)) c->camera.uints[name] = value;
}

std::vector<std::string> calls()
{
    std::lock_guard<std::mutex> lock(mutex);
    return state().calls;
}

// Returns a copy, so later calls do not change what the test holds; an unknown id gives a default
// Camera.
Camera camera(uint32_t uniqueId)
{
    std::lock_guard<std::mutex> lock(mutex);
    CameraState* c = byId(uniqueId);
    return c != nullptr ? c->camera : Camera{};
}

bool frameQueued(uint32_t uniqueId)
{
    std::lock_guard<std::mutex> lock(mutex);
    CameraState* c = byId(uniqueId);
    return c != nullptr && c->queued != nullptr;
}

// The access flag given to PvCameraOpen; 0 stands for a closed camera and for an unknown id alike.
uint32_t openAccess(uint32_t uniqueId)
{
    std::lock_guard<std::mutex> lock(mutex);
    CameraState* c = byId(uniqueId);
    return c != nullptr ? c->access : 0;
}

bool initialized()
{
    std::lock_guard<std::mutex> lock(mutex);
    return state().initialized;
}

} // namespace ytest::fake_pvapi

using namespace ytest::fake_pvapi;

namespace {

constexpr int32_t failed = 1;

// The camera of the handle for a call that may fail; NULL when it fails.
CameraState* enterCamera(const char* function, PvHandle handle, const char* argument = nullptr)
{
    // Logging comes before the handle lookup, so calls on a closed camera appear in the log too.
    if (enter(function, argument)) return nullptr;
    return byHandle(handle);
}

} // namespace

extern "C" {

int32_t PvInitialize(void)
{
    std::lock_guard<std::mutex> lock(mutex);
    // The call is logged even when the library is scripted as absent.
    if (enter("PvInitialize") || !state().present) return failed;
    state().initialized = true;
    return 0;
}

void PvUnInitialize(void)
{
    std::lock_guard<std::mutex> lock(mutex);
    // With no result to return, a scripted failure changes nothing here but is still used up.
    enter("PvUnInitialize");
    state().initialized = false;
}

uint32_t PvCameraList(PvCameraInfo* list, uint32_t listLength, uint32_t* connectedNumber)
{
    std::lock_guard<std::mutex> lock(mutex);
    enter("PvCameraList");
    if (!state().initialized) return 0;
    const auto& cameras = state().cameras;
    // The list is cut to the caller's length while connectedNumber reports all cameras: three
    // cameras and room for two return 2 and write 3.
    const uint32_t count = std::min(listLength, static_cast<uint32_t>(cameras.size()));
    for (uint32_t i = 0; i < count; ++i) {
        PvCameraInfo& info = list[i];
        // Cleared first, so fields not filled below do not keep the caller's old content.
        info = PvCameraInfo{};
        info.UniqueId = cameras[i].camera.uniqueId;
        std::strncpy(info.SerialString, cameras[i].camera.serial.c_str(), sizeof info.SerialString);
        std::strncpy(info.DisplayName, cameras[i].camera.displayName.c_str(), sizeof info.DisplayName);
    }
    if (connectedNumber != nullptr) *connectedNumber = static_cast<uint32_t>(cameras.size());
    return count;
}

int32_t PvCameraOpen(uint32_t uniqueId, uint32_t accessFlag, PvHandle* camera)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (enter("PvCameraOpen") || !state().initialized) return failed;
    CameraState* c = byId(uniqueId);
    // A camera can be open only once, whatever the access; a second open fails until
    // PvCameraClose.
    if (c == nullptr || c->access != 0) return failed;
    c->access = accessFlag;
    *camera = reinterpret_cast<PvHandle>(static_cast<uintptr_t>(uniqueId));
    return 0;
}

int32_t PvCameraClose(PvHandle camera)
{
    std::lock_guard<std::mutex> lock(mutex);
    CameraState* c = enterCamera("PvCameraClose", camera);
    if (c == nullptr) return failed;
    // A scripted failure returns before this point and leaves the camera open with its frame
    // queued.
    giveBack(*c);
    c->access = 0;
    c->capturing = c->acquiring = false;
    changed.notify_all();
    return 0;
}

int32_t PvAttrUint32Get(PvHandle camera, const char* name, uint32_t* value)
{
    std::lock_guard<std::mutex> lock(mutex);
    CameraState* c = enterCamera("PvAttrUint32Get", camera, name);
    if (c == nullptr) return failed;
    // Derived on each read instead of stored, so it follows the size and format attributes.
    if (std::strcmp(name, "TotalBytesPerFrame") == 0) {
        *value = totalBytesPerFrame(c->camera);
        return 0;
    }
    auto found = c->camera.uints.find(name);
    if (found == c->camera.uints.end()) return failed;
    *value = found->second;
    return 0;
}

int32_t PvAttrUint32Set(PvHandle camera, const char* name, uint32_t value)
{
    std::lock_guard<std::mutex> lock(mutex);
    CameraState* c = enterCamera("PvAttrUint32Set", camera, name);
    if (c == nullptr || c->camera.uints.count(name) == 0) return failed;
    auto range = c->camera.ranges.find(name);
    // Both limits are allowed: with a range of 1 to 640, 640 is taken and 641 refused, leaving the
    // old value. Names without a range take any value.
    if (range != c->camera.ranges.end() && (value < range->second.first || value > range->second.second))
        return failed;
    c->camera.uints[name] = value;
    return 0;
}

int32_t PvAttrFloat32Get(PvHandle camera, const char* name, float* value)
{
    std::lock_guard<std::mutex> lock(mutex);
    CameraState* c = enterCamera("PvAttrFloat32Get", camera, name);
    if (c == nullptr || std::strcmp(name, "FrameRate") != 0) return failed;
    *value = c->camera.frameRate;
    return 0;
}

int32_t PvAttrEnumGet(PvHandle camera, const char* name, char* buffer, uint32_t bufferSize, uint32_t* sizeFilled)
{
    std::lock_guard<std::mutex> lock(mutex);
    CameraState* c = enterCamera("PvAttrEnumGet", camera, name);
    if (c == nullptr) return failed;
    auto found = c->camera.enums.find(name);
    // The buffer must also hold the terminator, which sizeFilled leaves out: "Mono8" needs 6 bytes
    // and reports 5.
    if (found == c->camera.enums.end() || found->second.size() + 1 > bufferSize) return failed;
    std::memcpy(buffer, found->second.c_str(), found->second.size() + 1);
    if (sizeFilled != nullptr) *sizeFilled = static_cast<uint32_t>(found->second.size());
    return 0;
}

int32_t PvAttrEnumSet(PvHandle camera, const char* name, const char* value)
{
    std::lock_guard<std::mutex> lock(mutex);
    CameraState* c = enterCamera("PvAttrEnumSet", camera, name);
    if (c == nullptr || c->camera.enums.count(name) == 0) return failed;
    // The name must exist, but the value is not checked against a list.
    c->camera.enums[name] = value;
    return 0;
}

int32_t PvAttrRangeUint32(PvHandle camera, const char* name, uint32_t* minimum, uint32_t* maximum)
{
    std::lock_guard<std::mutex> lock(mutex);
    CameraState* c = enterCamera("PvAttrRangeUint32", camera, name);
    if (c == nullptr) return failed;
    auto found = c->camera.ranges.find(name);
    if (found == c->camera.ranges.end()) return failed;
    *minimum = found->second.first;
    *maximum = found->second.second;
    return 0;
}

int32_t PvCommandRun(PvHandle camera, const char* command)
{
    std::lock_guard<std::mutex> lock(mutex);
    CameraState* c = enterCamera("PvCommandRun", camera, command);
    if (c == nullptr) return failed;
    if (std::strcmp(command, "AcquisitionStart") == 0) c->acquiring = true;
    else if (std::strcmp(command, "AcquisitionStop") == 0) c->acquiring = false;
    else return failed;
    // Starting acquisition can complete a wait that is already running on another thread.
    changed.notify_all();
    return 0;
}

int32_t PvCaptureAdjustPacketSize(PvHandle camera, uint32_t)
{
    std::lock_guard<std::mutex> lock(mutex);
    return enterCamera("PvCaptureAdjustPacketSize", camera) != nullptr ? 0 : failed;
}

int32_t PvCaptureStart(PvHandle camera)
{
    std::lock_guard<std::mutex> lock(mutex);
    CameraState* c = enterCamera("PvCaptureStart", camera);
    // Capture needs master access, and a second start without PvCaptureEnd fails.
    if (c == nullptr || c->access != PvAccessMaster || c->capturing) return failed;
    c->capturing = true;
    return 0;
}

int32_t PvCaptureEnd(PvHandle camera)
{
    std::lock_guard<std::mutex> lock(mutex);
    CameraState* c = enterCamera("PvCaptureEnd", camera);
    if (c == nullptr || !c->capturing) return failed;
    c->capturing = false;
    // The frame is dropped without a write to its buffer, unlike in PvCameraClose. Acquisition
    // keeps its state.
    c->queued = nullptr;
    changed.notify_all();
    return 0;
}

int32_t PvCaptureQueueFrame(PvHandle camera, PvFrame* frame, PvFrameCallback)
{
    std::lock_guard<std::mutex> lock(mutex);
    CameraState* c = enterCamera("PvCaptureQueueFrame", camera);
    // Capture must be running and the queue empty. The buffer size is not checked, as fill cuts
    // the frame to it, and the callback is ignored: completion shows only through the wait.
    if (c == nullptr || !c->capturing || c->queued != nullptr || frame == nullptr || frame->ImageBuffer == nullptr)
        return failed;
    c->queued = frame;
    changed.notify_all();
    return 0;
}

int32_t PvCaptureQueueClear(PvHandle camera)
{
    std::lock_guard<std::mutex> lock(mutex);
    CameraState* c = enterCamera("PvCaptureQueueClear", camera);
    if (c == nullptr) return failed;
    c->queued = nullptr;
    changed.notify_all();
    return 0;
}

int32_t PvCaptureWaitForFrameDone(PvHandle camera, PvFrame* frame, uint32_t timeout)
{
    // The wait releases this lock, so other threads can stop, clear or reset the camera meanwhile.
    std::unique_lock<std::mutex> lock(mutex);
    CameraState* c = enterCamera("PvCaptureWaitForFrameDone", camera);
    if (c == nullptr) return failed;
    // Kept by value because reset may replace the vector during the wait and leave c dangling.
    const uint32_t uniqueId = c->camera.uniqueId;
    // Ready when the frame can be filled; given up when it is no longer queued.
    auto settled = [&] {
        CameraState* current = byId(uniqueId);
        return current == nullptr || current->queued != frame || (!state().stalled && current->acquiring);
    };
    // The condition is tested before any waiting, so a ready frame is filled even with a timeout
    // of 0. After a timeout the frame stays queued and can be waited for again.
    if (!changed.wait_for(lock, std::chrono::milliseconds(timeout), settled)) return failed;
    c = byId(uniqueId);
    // The wait also ends when the frame was withdrawn, and that must not be reported as a finished
    // frame.
    if (c == nullptr || c->queued != frame) return failed;
    fill(*c);
    return 0;
}

}
