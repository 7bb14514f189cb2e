/*
 * Fills and frees the camera fields that modules share: each setter leaves memory in the camera,
 * and the free function later gives it back.
 */
#include "modules/common/CameraFields.h"

#include "core/YCheck.h"
#include "core/YMemory.h"

#include <cwchar>

YResult CameraSetId(Camera* camera, const std::wstring& text)
{
    void* copy = nullptr;
    Y_RETURN_IF_FAILED(YMemAlloc((text.size() + 1) * sizeof(YWChar), &copy));
    // The count of size + 1 copies the terminator too, matching the allocation.
    std::wmemcpy(static_cast<YWChar*>(copy), text.c_str(), text.size() + 1);
    camera->Id = static_cast<YWChar*>(copy);
    return Y_OK;
}

YResult CameraOfferStreamDecidedFormat(Camera* camera)
{
    Y_RETURN_IF_FAILED(Y_LIST_INIT(camera->VideoFormats, VideoFormat, 16));
    const VideoFormat decidedByStream = {-1, -1, -1.0f};
    Y_RETURN_IF_FAILED(
        YListAdd(&camera->VideoFormats, sizeof(VideoFormat), &decidedByStream, L"(pCamera->VideoFormats).Count"));
    camera->CurrentVideoFormat = decidedByStream;
    return Y_OK;
}

void CameraFreeIdAndFormats(Camera* camera)
{
    YMemFree(camera->Id);
    // Cleared so that the camera keeps no pointer to freed text.
    camera->Id = nullptr;
    YListFree(&camera->VideoFormats);
}
