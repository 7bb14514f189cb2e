// A camera list read by the Axis, PiXORD and Cisco modules into a host list of 16: every
// camera made stays within its fields and the list, and everything made is freed.
#include "core/YErrors.h"
#include "devices/CameraInternal.h"
#include "devices/DeviceModuleInternal.h"
#include "fuzz/saved_bytes_fuzz.h"
#include "modules/axis/AxisProfile.h"
#include "modules/cisco/CiscoProfile.h"
#include "modules/pixord/PixordProfile.h"
#include "modules/rtsp/RtspCameraInternal.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

namespace {

std::vector<HCamera> created;

YResult createCamera(HCamera* pHCamera)
{
    YResult result = CameraCreate(pHCamera);
    if (result >= 0) created.push_back(*pHCamera);
    return result;
}

void readThrough(const RtspCameraProfile& profile, const uint8_t* data, size_t size)
{
    std::FILE* list = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (list == nullptr) return;
    YList devices{};
    yfuzz::require(Y_LIST_INIT(devices, HCamera, 16) == 0);
    devices.GrowDelta = 0;
    yfuzz::require(RtspCameraReadList(profile, list, &devices, createCamera) == 0);
    std::fclose(list);
    yfuzz::require(devices.Count <= 16);
    for (YInt32 i = 0; i < devices.Count; ++i) {
        auto* camera = reinterpret_cast<Camera*>(static_cast<HCamera*>(devices.Items)[i]);
        yfuzz::require(camera->Id != nullptr && std::wcslen(camera->Id) <= 127);
        auto* record = static_cast<RtspCamera*>(camera->ModuleData);
        bool accepted = strncasecmp(record->url, profile.urlPrefix, std::strlen(profile.urlPrefix)) == 0 ||
                        (profile.otherUrlPrefix != nullptr &&
                         strncasecmp(record->url, profile.otherUrlPrefix, std::strlen(profile.otherUrlPrefix)) == 0);
        yfuzz::require(accepted);
        for (int field = 0; field < RtspCameraMaxFields; ++field)
            yfuzz::require(std::strlen(RtspCameraField(record, field)) <= profile.fieldMax);
        yfuzz::require(strnlen(record->streamUrl, sizeof record->streamUrl) < sizeof record->streamUrl);
        yfuzz::require(camera->VideoFormats.Count == 1);
    }
    for (HCamera camera : created) y::devices::destroyDevice(camera);
    created.clear();
    YListFree(&devices);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSizeType bufferSize = 0;
    if (!yfuzz::prepareInput(size, &bufferSize) || size == 0) return 0;
    readThrough(AxisProfile, data, size);
    readThrough(PixordProfile, data, size);
    readThrough(CiscoProfile, data, size);
    YErrorClear();
    return 0;
}
