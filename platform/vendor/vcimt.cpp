// The shipped Vista MT layer: this build carries no vendor library, so there is never a
// device to open and every other call fails too.
#include "platform/vendor/vcimt.h"

namespace {
constexpr int32_t noDevice = 1;
}

extern "C" {

int32_t VcOpen(void) { return noDevice; }
int32_t VcClose(void) { return noDevice; }
int32_t VcGetControlValue(int32_t, void*, uint32_t, uint32_t* returnedSize)
{
    if (returnedSize != nullptr) *returnedSize = 0;
    return noDevice;
}
int32_t VcSetControlValue(int32_t, int32_t, uint32_t) { return noDevice; }
int32_t VcGetImage(void*, uint32_t, uint32_t* returnedSize)
{
    if (returnedSize != nullptr) *returnedSize = 0;
    return noDevice;
}

}
