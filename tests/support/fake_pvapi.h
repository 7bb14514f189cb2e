// Test support: scripted Prosilica cameras behind the PvAPI layer
// (platform/vendor/pvapi.h): the cameras on the network with their attributes, a frame
// queue that fills numbered frames, failures and stalls on command, and a log of the
// calls. Until a test sets its own cameras, two standard cameras are present, so that a
// module built over the fake offers cameras as it is loaded.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ytest::fake_pvapi {

struct Camera {
    uint32_t uniqueId = 1;
    std::string serial = "02-2110A-06001";
    std::string displayName = "GE680C";
    std::map<std::string, uint32_t> uints = {{"Width", 64}, {"Height", 48}, {"PacketSize", 8228},
                                             {"GainValue", 0}, {"ExposureValue", 15000}};
    std::map<std::string, std::string> enums = {{"PixelFormat", "Mono8"}, {"FrameStartTriggerMode", "Freerun"},
                                                {"AcquisitionMode", "Continuous"}, {"ExposureMode", "Manual"}};
    // Ranges of the unsigned attributes; a value outside its range is refused.
    std::map<std::string, std::pair<uint32_t, uint32_t>> ranges = {{"GainValue", {0, 22}},
                                                                   {"ExposureValue", {10, 60000000}}};
    float frameRate = 25.0f;
};

// The standard camera with the given id.
Camera standardCamera(uint32_t uniqueId);

// Bytes per pixel of a PvAPI pixel format as the fake sends it (Bayer8 1, Rgb24 3, ...).
uint32_t bytesPerPixel(const std::string& pixelFormat);

// Replaces the cameras (the library present when libraryPresent) and clears the logs,
// failures and stall.
void reset(const std::vector<Camera>& cameras, bool libraryPresent = true);
// The two standard cameras (ids 1 and 2).
void resetStandard();

// The next `times` calls that match fail. A call matches by its function name
// ("PvCaptureStart") or by its name with the attribute or command in brackets
// ("PvAttrUint32Get(Width)", "PvCommandRun(AcquisitionStop)").
void failCall(const std::string& call, int times = 1);
// While stalled, no queued frame is filled (PvCaptureWaitForFrameDone times out).
void stall(bool stalled);
// Sets an attribute of a camera behind the module's back (a camera that changed).
void setUint32(uint32_t uniqueId, const std::string& name, uint32_t value);

// Every call as "Function" or "Function(attribute)", in order.
std::vector<std::string> calls();
Camera camera(uint32_t uniqueId);
// Whether the library holds a queued frame of the camera; the access the camera is
// open with (0 closed).
bool frameQueued(uint32_t uniqueId);
uint32_t openAccess(uint32_t uniqueId);
bool initialized();

} // namespace ytest::fake_pvapi
