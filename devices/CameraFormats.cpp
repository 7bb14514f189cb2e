// A camera's id and video formats.
#include "devices/CameraInternal.h"

#include "core/YCheck.h"
#include "core/YStrings.h"

#include <cstring>

using y::devices::cameraOf;

namespace {

// A camera whose module set no Id reads as an empty string, so both CameraGetId functions have a
// string to copy.
const YWChar* idOf(const Camera* camera) { return camera->Id != nullptr ? camera->Id : L""; }

// The module's list, as far as it holds formats.
YInt32 formatCountOf(const Camera* camera)
{
    // The list is the module's storage, so both fields are checked: a Count of 3 with null Items
    // gives 0, and so does a negative Count. The loop and the copy below rely on this to leave a
    // null list alone.
    const YList& formats = camera->VideoFormats;
    return formats.Items != nullptr && formats.Count > 0 ? formats.Count : 0;
}

const VideoFormat* formatsOf(const Camera* camera) { return static_cast<const VideoFormat*>(camera->VideoFormats.Items); }

bool isListed(const Camera* camera, const VideoFormat& format)
{
    // Comparing bytes works because the three 4-byte fields fill the 12 bytes without padding. It
    // is stricter than isCurrent: a listed rate of 0.0 does not match a requested -0.0.
    const VideoFormat* formats = formatsOf(camera);
    for (YInt32 i = 0; i < formatCountOf(camera); ++i)
        if (std::memcmp(&formats[i], &format, sizeof(VideoFormat)) == 0) return true;
    return false;
}

bool isCurrent(const Camera* camera, const VideoFormat& format)
{
    const VideoFormat& current = camera->CurrentVideoFormat;
    return current.Width == format.Width && current.Height == format.Height && current.FrameRate == format.FrameRate;
}

} // namespace

extern "C" {

YResult CameraGetIdW(HCamera hCamera, YWChar* szValue)
{
    YErrorClear();
    Y_CHECK_HANDLE(hCamera, CameraTypeDescriptor());
    return YStringCopyW(idOf(cameraOf(hCamera)), szValue);
}

YResult CameraGetIdA(HCamera hCamera, char* szValue)
{
    YErrorClear();
    Y_CHECK_HANDLE(hCamera, CameraTypeDescriptor());
    return YStringWToAnsi(idOf(cameraOf(hCamera)), szValue);
}

YResult CameraGetVideoFormats(HCamera hCamera, VideoFormat* arVideoFormats)
{
    YErrorClear();
    Y_CHECK_HANDLE(hCamera, CameraTypeDescriptor());
    const Camera* camera = cameraOf(hCamera);
    YInt32 count = formatCountOf(camera);
    // No array size is passed, so callers ask for the count with a null array first and then
    // provide room for that many: 3 formats take 36 bytes.
    if (arVideoFormats != nullptr && count > 0)
        std::memcpy(arVideoFormats, formatsOf(camera), static_cast<size_t>(count) * sizeof(VideoFormat));
    // The result doubles as the count: 0 means no formats, a negative value an error.
    return count;
}

YResult CameraGetCurrentVideoFormat(HCamera hCamera, VideoFormat* pVideoFormat)
{
    YErrorClear();
    Y_CHECK_HANDLE(hCamera, CameraTypeDescriptor());
    Y_CHECK_NOT_NULL(pVideoFormat);
    Camera* camera = cameraOf(hCamera);
    // The slot gets only the handle and updates the field in the camera, so it has to run before
    // the copy. If it fails, *pVideoFormat is not written.
    if (camera->RefreshCurrentVideoFormat != nullptr)
        Y_RETURN_IF_FAILED(y::devices::passUpSlotResult(camera->RefreshCurrentVideoFormat(hCamera)));
    *pVideoFormat = camera->CurrentVideoFormat;
    return Y_OK;
}

YResult CameraSetCurrentVideoFormat(HCamera hCamera, const VideoFormat* pVideoFormat)
{
    YErrorClear();
    Y_CHECK_HANDLE(hCamera, CameraTypeDescriptor());
    Y_CHECK_NOT_NULL(pVideoFormat);
    Camera* camera = cameraOf(hCamera);
    // This check comes first, so even setting the format already in use fails during capture.
    if (y::devices::loadFlag(camera->IsCapturing))
        return y::raise(Y_ERROR_INVALID_OPERATION, L"Cannot change camera video format while capturing");
    if (!isListed(camera, *pVideoFormat))
        return y::raise(Y_ERROR_NOT_SUPPORTED,
                        L"Selecting a video format that is not present in available video formats is not supported");
    // Setting the same format again succeeds without notifying the module.
    if (isCurrent(camera, *pVideoFormat)) return Y_OK;
    // Stored before the slot runs, because the slot gets no format argument and can only read the
    // new one from the camera.
    camera->CurrentVideoFormat = *pVideoFormat;
    if (camera->CurrentVideoFormatChanged == nullptr) return Y_OK;
    return y::devices::passUpSlotResult(camera->CurrentVideoFormatChanged(hCamera));
}

} // extern "C"
