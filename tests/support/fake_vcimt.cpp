// The scripted Vista MT device (support/fake_vcimt.h) and the Vista MT layer's calls
// over it.
#include "support/fake_vcimt.h"

#include "platform/vendor/vcimt.h"

#include <condition_variable>
#include <cstring>
#include <mutex>

namespace ytest::fake_vcimt {

namespace {

struct State {
    bool present = true;
    Device device;
    std::map<int32_t, int32_t> controls = device.controls;
    std::map<std::string, std::pair<int, int>> failures; // calls to let pass, then calls to fail
    bool stalled = false;
    Painter painter = paintNumbered;
    std::vector<std::string> calls;
    std::vector<std::pair<int32_t, int32_t>> writes;
    int openCount = 0;
    uint32_t frames = 0;
};

std::mutex mutex;
std::condition_variable stallEnded;

State& state()
{
    static State instance;
    return instance;
}

// Logs the call; true when it is to fail.
bool enter(const char* function)
{
    State& s = state();
    s.calls.push_back(function);
    auto failure = s.failures.find(function);
    if (failure == s.failures.end()) return false;
    auto& [skip, times] = failure->second;
    if (skip > 0) {
        --skip;
        return false;
    }
    if (times == 0) return false;
    --times;
    return true;
}

int32_t writeText(const std::wstring& text, int32_t reportedBytes, void* buffer, uint32_t bufferSize,
                  uint32_t* returnedSize)
{
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    std::memcpy(buffer, text.c_str(), bytes < bufferSize ? bytes : bufferSize);
    if (returnedSize != nullptr)
        *returnedSize = reportedBytes >= 0 ? static_cast<uint32_t>(reportedBytes)
                                           : static_cast<uint32_t>(bytes < bufferSize ? bytes : bufferSize);
    return 0;
}

} // namespace

void paintNumbered(uint8_t* pixels, int width, int height, uint32_t frameNumber)
{
    const size_t count = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < count; ++i) {
        pixels[3 * i] = static_cast<uint8_t>(frameNumber);
        pixels[3 * i + 1] = static_cast<uint8_t>(frameNumber + 1);
        pixels[3 * i + 2] = static_cast<uint8_t>(frameNumber + 2);
    }
}

void plugIn(const Device& device)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        state() = State{};
        state().device = device;
        state().controls = device.controls;
    }
    stallEnded.notify_all();
}

void unplug()
{
    plugIn();
    std::lock_guard<std::mutex> lock(mutex);
    state().present = false;
}

void failCall(const std::string& function, int times, int skip)
{
    std::lock_guard<std::mutex> lock(mutex);
    state().failures[function] = {skip, times};
}

void stall(bool stalled)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        state().stalled = stalled;
    }
    stallEnded.notify_all();
}

void setPainter(Painter painter)
{
    std::lock_guard<std::mutex> lock(mutex);
    state().painter = std::move(painter);
}

std::vector<std::string> calls()
{
    std::lock_guard<std::mutex> lock(mutex);
    return state().calls;
}

std::vector<std::pair<int32_t, int32_t>> controlWrites()
{
    std::lock_guard<std::mutex> lock(mutex);
    return state().writes;
}

int32_t control(int32_t id)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto found = state().controls.find(id);
    return found == state().controls.end() ? 0 : found->second;
}

int openCount()
{
    std::lock_guard<std::mutex> lock(mutex);
    return state().openCount;
}

uint32_t framesDelivered()
{
    std::lock_guard<std::mutex> lock(mutex);
    return state().frames;
}

} // namespace ytest::fake_vcimt

using namespace ytest::fake_vcimt;

extern "C" {

int32_t VcOpen(void)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (enter("VcOpen") || !state().present) return 1;
    ++state().openCount;
    return 0;
}

int32_t VcClose(void)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (enter("VcClose") || state().openCount == 0) return 1;
    --state().openCount;
    return 0;
}

int32_t VcGetControlValue(int32_t id, void* buffer, uint32_t bufferSize, uint32_t* returnedSize)
{
    std::lock_guard<std::mutex> lock(mutex);
    State& s = state();
    if (enter("VcGetControlValue") || s.openCount == 0 || buffer == nullptr) return 1;
    if (id == VC_CONTROL_DEVICE_NAME) return writeText(s.device.name, -1, buffer, bufferSize, returnedSize);
    if (id == VC_CONTROL_SERIAL) return writeText(s.device.serial, s.device.serialBytes, buffer, bufferSize, returnedSize);
    if (bufferSize < sizeof(int32_t)) return 1;
    int32_t value = id == VC_CONTROL_RESOLUTION_COUNT ? s.device.resolutionCount : s.controls[id];
    std::memcpy(buffer, &value, sizeof value);
    if (returnedSize != nullptr) *returnedSize = sizeof value;
    return 0;
}

int32_t VcSetControlValue(int32_t id, int32_t value, uint32_t valueSize)
{
    std::lock_guard<std::mutex> lock(mutex);
    State& s = state();
    if (enter("VcSetControlValue") || s.openCount == 0 || valueSize != sizeof(int32_t)) return 1;
    s.writes.emplace_back(id, value);
    s.controls[id] = value;
    return 0;
}

int32_t VcGetImage(void* buffer, uint32_t bufferSize, uint32_t* returnedSize)
{
    std::unique_lock<std::mutex> lock(mutex);
    if (enter("VcGetImage")) return 1;
    stallEnded.wait(lock, [] { return !state().stalled; });
    State& s = state();
    const int width = s.controls[VC_CONTROL_WINDOW_WIDTH], height = s.controls[VC_CONTROL_WINDOW_WIDTH + 1];
    const uint64_t frameBytes = static_cast<uint64_t>(width) * height * 3;
    if (s.openCount == 0 || s.controls[VC_CONTROL_ACQUISITION] == 0 || width <= 0 || height <= 0 ||
        frameBytes > bufferSize || buffer == nullptr)
        return 1;
    s.painter(static_cast<uint8_t*>(buffer), width, height, s.frames++);
    if (returnedSize != nullptr) *returnedSize = static_cast<uint32_t>(frameBytes);
    return 0;
}

}
