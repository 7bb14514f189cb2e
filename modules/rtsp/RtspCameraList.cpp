// The list side of the RTSP camera core: the module's start-up, its camera list, and
// the cameras made from the list's lines.
#include "modules/rtsp/RtspCameraInternal.h"

#include "core/YCheck.h"
#include "core/YErrors.h"
#include "core/YMemory.h"
#include "core/YParameterStorage.h"
#include "core/YStrings.h"
#include "modules/common/CameraList.h"
#include "modules/common/CameraFields.h"
#include "modules/common/CameraUrl.h"
#include "platform/media/ffmpeg/ffmpeg.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <mutex>

namespace {

// Cuts text that does not fit and still ends it with a null character; the capacity must be at
// least 1.
void copyText(char* target, size_t capacity, const char* text)
{
    std::snprintf(target, capacity, "%s", text);
}

bool hasPrefix(const char* text, const char* prefix)
{
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

// The id "[index] family URL" of at most 127 characters, the URL's password masked.
YResult setId(Camera* camera, const RtspCamera& data, YInt32 index)
{
    char masked[RtspCameraTextMax + 1];
    RtspCameraMaskUrl(data.url, masked, sizeof masked);
    // The 64 extra bytes cover the rest of the id: brackets and blanks take 4, the index up to 11
    // and the family at most 32, which makes 47 beside the masked URL.
    char id[sizeof masked + 64];
    std::snprintf(id, sizeof id, "[%d] %.32s %s", static_cast<int>(index), data.profile->family, masked);
    return CameraSetIdUtf8(camera, id);
}

YResult fillCamera(const RtspCameraProfile& profile, char** fields, int fieldCount, Camera* camera, YInt32 index)
{
    // The free slot and the record are attached before any step that can return a failure, so the
    // host can free a half-filled camera completely.
    camera->FreeCamera = RtspCameraFreeCamera;
    auto* data = new RtspCamera;
    camera->ModuleData = data;
    camera->IsCapturing = Y_FALSE;
    // Only the address is kept, so the profile must outlive every camera made from it.
    data->profile = &profile;
    data->owner = camera;
    copyText(data->url, sizeof data->url, fields[0]);
    std::snprintf(data->streamUrl, sizeof data->streamUrl, "%s%s", data->url, profile.streamSuffix);
    // The limit is in characters and the added 1 is for the terminator: a fieldMax of 40 gives 41
    // bytes, and one of 5000 is held to the full 1024.
    size_t fieldCapacity = std::min(profile.fieldMax, RtspCameraTextMax) + 1;
    // Entry 0 is the URL, so entry i goes to slot i - 1. keptFields must not exceed
    // RtspCameraMaxFields, the number of slots. Fields the line lacks stay empty strings.
    for (int i = 1; i < fieldCount && i <= profile.keptFields; ++i) copyText(data->fields[i - 1], fieldCapacity, fields[i]);
    Y_RETURN_IF_FAILED(setId(camera, *data, index));

    Y_RETURN_IF_FAILED(CameraOfferStreamDecidedFormat(camera));
    // The capture slots are filled last, so a camera whose set-up failed has received only its
    // free slot from here.
    camera->StartCapturing = RtspCameraStartCapturing;
    camera->StopCapturing = RtspCameraStopCapturing;
    camera->GetFrame = RtspCameraGetFrame;
    return Y_OK;
}

} // namespace

void RtspCameraMaskUrl(const char* url, char* masked, size_t capacity)
{
    copyText(masked, capacity, CameraMaskUrlPassword(url).c_str());
}

const char* RtspCameraUrl(const RtspCamera* camera)
{
    return camera->url;
}

// An index outside the slots gives an empty string rather than NULL, just as a field missing from
// the line does.
const char* RtspCameraField(const RtspCamera* camera, int index)
{
    return index >= 0 && index < RtspCameraMaxFields ? camera->fields[index] : "";
}

Camera* RtspCameraOwner(const RtspCamera* camera)
{
    return camera->owner;
}

// Returns a reference so that a hook can store its pointer as well as read it.
// RtspCameraFreeCamera does not free what it points to; that is left to the hooks.
void*& RtspCameraModuleState(RtspCamera* camera)
{
    return camera->moduleState;
}

YResult RtspCameraCreate(const RtspCameraProfile& profile, char* line, CameraCreateProc createCamera, YInt32 index,
                         HCamera* pHCamera)
{
    if (pHCamera == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL, L"pHCamera is NULL", L"pHCamera");
    *pHCamera = nullptr;
    if (line == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL, L"config is NULL", L"config");
    Y_CHECK_NOT_NULL(createCamera);

    char* fields[1 + RtspCameraMaxFields] = {};
    // The entries point into the line itself, so the line must stay alive until fillCamera has
    // copied them. fieldsAfterUrl may be at most RtspCameraMaxFields, or the array would be too
    // small.
    int fieldCount = CameraListSplit(line, fields, 1 + profile.fieldsAfterUrl);
    size_t urlLength = std::strlen(fields[0]);
    if (urlLength > 0 && fields[0][urlLength - 1] == '/') fields[0][urlLength - 1] = '\0';
    bool accepted = hasPrefix(fields[0], profile.urlPrefix) ||
                    (profile.otherUrlPrefix != nullptr && hasPrefix(fields[0], profile.otherUrlPrefix));
    if (!accepted)
        return y::raise(Y_ERROR_ARGUMENT, L"Config file contains invalid URL");

    HCamera hCamera = nullptr;
    // The host is asked for a camera only after the URL was accepted, so a bad line creates no
    // host object.
    Y_RETURN_IF_FAILED(createCamera(&hCamera));
    // From here on a failure leaves the camera to the host, which frees it (our
    // FreeCamera runs): the module's core does not free host objects.
    *pHCamera = hCamera;
    return fillCamera(profile, fields, fieldCount, RtspCameraOf(hCamera), index);
}

YResult RtspCameraReadList(const RtspCameraProfile& profile, std::FILE* list, YList* pDevices,
                           CameraCreateProc createCamera)
{
    YResult result = Y_OK;
    CameraListReadLines(list, [&](char* line) {
        // The host's list never grows: with no room left the rest of the list is not read.
        if (pDevices->Count >= pDevices->Capacity) return false;
        HCamera hCamera = nullptr;
        // Returning true moves on to the next line. The index is the current count, so skipped
        // lines leave no gap: if the first line of an empty list fails, the second still becomes
        // camera 0.
        if (RtspCameraCreate(profile, line, createCamera, pDevices->Count, &hCamera) < 0) return true;
        // Only an append failure reaches the caller; result stays Y_OK however many lines were
        // skipped.
        result = YListAdd(pDevices, sizeof(HCamera), &hCamera, L"(*pDevices).Count");
        return result >= 0;
    });
    return result;
}

YResult RtspCameraInitialize(const RtspCameraProfile& profile, YList* pDevices, CameraCreateProc createCamera)
{
    YErrorClear();
    return ModuleGuarded([&] {
        Y_CHECK_NOT_NULL(pDevices);
        Y_CHECK_NOT_NULL(createCamera);
        if (pDevices->Count < 0) return y::raiseLessThanZero(L"(*pDevices).Count");
        static std::once_flag ffmpegQuiet;
        // The log level is process-wide in FFmpeg, so setting it once serves every later start of
        // a module.
        std::call_once(ffmpegQuiet, [] { av_log_set_level(AV_LOG_QUIET); });
        std::FILE* opened = nullptr;
        Y_RETURN_IF_FAILED(CameraListOpen(profile.listPaths, profile.listPathCount, &opened));
        // Closes the list on every way out, including an exception thrown while cameras are being
        // made.
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> list(opened, std::fclose);
        return RtspCameraReadList(profile, list.get(), pDevices, createCamera);
    });
}

// There is nothing to release here: what a camera holds is freed through its own FreeCamera slot.
YResult RtspCameraUninitialize()
{
    return Y_OK;
}
