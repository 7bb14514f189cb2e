// The iris camera manager: the registry of the iris cameras that the "IVidmod" modules
// offer.
#include "devices/IrisCameraMan.h"

#include "core/YCheck.h"
#include "core/YObjectInternal.h"
#include "devices/DeviceRegistry.h"

namespace {

const YWChar* irisCameraIdOf(HYObject camera)
{
    return y::instanceOf<IrisCamera>(camera)->Id;
}

// The factory that modules receive.
YResult createIrisCamera(HIrisCamera* ppIrisCamera)
{
    return y::devices::createNotedDevice(IrisCameraCreate, ppIrisCamera);
}

// Lives on the thread that takes and gives back references.
constinit y::devices::DeviceRegistry registry(L"IVidmod", L"IrisCameraMan is not initialized", irisCameraIdOf,
                                              createIrisCamera);

} // namespace

extern "C" {

YResult IrisCameraManInitialize(void)
{
    YErrorClear();
    return registry.initialize();
}

void IrisCameraManUninitialize(void)
{
    registry.uninitialize();
}

YResult IrisCameraManGetCameraCount(YInt32* pValue)
{
    YErrorClear();
    Y_RETURN_IF_FAILED(registry.checkInitialized());
    Y_CHECK_NOT_NULL(pValue);
    *pValue = registry.count();
    return Y_OK;
}

YResult IrisCameraManGetCamera(YInt32 index, HIrisCamera* pHIrisCamera)
{
    YErrorClear();
    Y_RETURN_IF_FAILED(registry.checkInitialized());
    Y_CHECK_NOT_NULL(pHIrisCamera);
    return registry.get(index, pHIrisCamera);
}

YResult IrisCameraManGetCameraByIdW(const YWChar* id, HIrisCamera* pHIrisCamera)
{
    YErrorClear();
    Y_RETURN_IF_FAILED(registry.checkInitialized());
    Y_CHECK_NOT_NULL(pHIrisCamera);
    return registry.findById(id, pHIrisCamera);
}

YResult IrisCameraManGetCameraByIdA(const char* id, HIrisCamera* pHIrisCamera)
{
    YErrorClear();
    return y::devices::findByNarrowId(registry, id, pHIrisCamera, IrisCameraManGetCameraByIdW);
}

} // extern "C"
