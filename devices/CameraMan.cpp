// The camera manager: the registry of the cameras that the "Vidmod" modules offer.
#include "devices/CameraMan.h"

#include "core/YCheck.h"
#include "devices/CameraInternal.h"
#include "devices/DeviceRegistry.h"

namespace {

const YWChar* cameraIdOf(HYObject camera)
{
    return y::devices::cameraOf(camera)->Id;
}

// The factory that modules receive.
YResult createCamera(HCamera* ppCamera)
{
    return y::devices::createNotedDevice(CameraCreate, ppCamera);
}

// Lives on the thread that takes and gives back references.
constinit y::devices::DeviceRegistry registry(L"Vidmod", L"CameraMan is not initialized", cameraIdOf, createCamera);

} // namespace

extern "C" {

YResult CameraManInitialize(void)
{
    YErrorClear();
    return registry.initialize();
}

void CameraManUninitialize(void)
{
    registry.uninitialize();
}

YResult CameraManGetCameraCount(YInt32* pValue)
{
    YErrorClear();
    Y_RETURN_IF_FAILED(registry.checkInitialized());
    Y_CHECK_NOT_NULL(pValue);
    *pValue = registry.count();
    return Y_OK;
}

YResult CameraManGetCamera(YInt32 index, HCamera* pHCamera)
{
    YErrorClear();
    Y_RETURN_IF_FAILED(registry.checkInitialized());
    Y_CHECK_NOT_NULL(pHCamera);
    return registry.get(index, pHCamera);
}

YResult CameraManGetCameraByIdW(const YWChar* id, HCamera* pHCamera)
{
    YErrorClear();
    Y_RETURN_IF_FAILED(registry.checkInitialized());
    Y_CHECK_NOT_NULL(pHCamera);
    return registry.findById(id, pHCamera);
}

YResult CameraManGetCameraByIdA(const char* id, HCamera* pHCamera)
{
    YErrorClear();
    return y::devices::findByNarrowId(registry, id, pHCamera, CameraManGetCameraByIdW);
}

} // extern "C"
