// The shipped PvAPI layer: this build carries no vendor library, so the library cannot
// start, lists no camera and refuses every other call.
#include "platform/vendor/pvapi.h"

namespace {
// The header defines 0 as success and anything else as failure, so one non-zero code serves for
// each call below that returns a status.
constexpr int32_t unavailable = 1;
}

extern "C" {

int32_t PvInitialize(void) { return unavailable; }
void PvUnInitialize(void) {}
// The return value here is a number of cameras, not a status, so 0 means an empty list, whereas
// unavailable would read as one listed camera.
uint32_t PvCameraList(PvCameraInfo*, uint32_t, uint32_t* connectedNumber)
{
    if (connectedNumber != nullptr) *connectedNumber = 0;
    return 0;
}
int32_t PvCameraOpen(uint32_t, uint32_t, PvHandle* camera)
{
    // The handle is cleared although the call fails, so a caller that looks at it without testing
    // the result finds null instead of an uninitialised pointer.
    if (camera != nullptr) *camera = nullptr;
    return unavailable;
}
int32_t PvCameraClose(PvHandle) { return unavailable; }
int32_t PvAttrUint32Get(PvHandle, const char*, uint32_t*) { return unavailable; }
int32_t PvAttrUint32Set(PvHandle, const char*, uint32_t) { return unavailable; }
int32_t PvAttrFloat32Get(PvHandle, const char*, float*) { return unavailable; }
int32_t PvAttrEnumGet(PvHandle, const char*, char*, uint32_t, uint32_t*) { return unavailable; }
int32_t PvAttrEnumSet(PvHandle, const char*, const char*) { return unavailable; }
int32_t PvAttrRangeUint32(PvHandle, const char*, uint32_t*, uint32_t*) { return unavailable; }
int32_t PvCommandRun(PvHandle, const char*) { return unavailable; }
int32_t PvCaptureAdjustPacketSize(PvHandle, uint32_t) { return unavailable; }
int32_t PvCaptureStart(PvHandle) { return unavailable; }
int32_t PvCaptureEnd(PvHandle) { return unavailable; }
int32_t PvCaptureQueueFrame(PvHandle, PvFrame*, PvFrameCallback) { return unavailable; }
int32_t PvCaptureQueueClear(PvHandle) { return unavailable; }
int32_t PvCaptureWaitForFrameDone(PvHandle, PvFrame*, uint32_t) { return unavailable; }

}
