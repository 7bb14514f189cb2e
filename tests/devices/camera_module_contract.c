/* Compiled as C into the fake modules: the contract header must stay valid C. */
#include "devices/CameraModule.h"

size_t fakeModuleCameraSize(void)
{
    return sizeof(Camera);
}
