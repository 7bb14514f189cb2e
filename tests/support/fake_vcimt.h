// Test support: a scripted Vista MT device behind the Vista MT layer
// (platform/vendor/vcimt.h). One device at a time, with its controls, numbered frames,
// failures and stalls on command and a log of the calls and control writes. Until a
// test plugs in a device of its own, the standard device is plugged in, so that a
// module built over the fake offers a camera as it is loaded.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ytest::fake_vcimt {

struct Device {
    std::wstring name = L"Vista MT";
    std::wstring serial = L"SN0042";
    // The bytes reported for the serial; -1: the text's own, its terminator included.
    int32_t serialBytes = -1;
    int32_t resolutionCount = 13;
    // Control values before any write (control 16, the exposure base, say).
    std::map<int32_t, int32_t> controls = {{16, 6000}};
};

// Fills one frame: width x height pixels of 3 bytes, B, G, R, bottom row first.
using Painter = std::function<void(uint8_t* pixels, int width, int height, uint32_t frameNumber)>;

// The standard frames: frame n has every pixel B, G, R = n, n + 1, n + 2 (mod 256).
void paintNumbered(uint8_t* pixels, int width, int height, uint32_t frameNumber);

// Replaces the device and clears the logs, failures, stall and painter.
void plugIn(const Device& device = Device{});
// No device: VcOpen fails.
void unplug();

// After `skip` more calls of the function ("VcOpen", "VcGetImage", ...) succeed, the
// next `times` calls of it fail.
void failCall(const std::string& function, int times = 1, int skip = 0);
// While stalled, VcGetImage blocks (until unstalled).
void stall(bool stalled);
void setPainter(Painter painter);

// The function names of every call, in order.
std::vector<std::string> calls();
// Every control write (id, value), in order.
std::vector<std::pair<int32_t, int32_t>> controlWrites();
int32_t control(int32_t id);
// Opens not yet matched by a close.
int openCount();
uint32_t framesDelivered();

} // namespace ytest::fake_vcimt
