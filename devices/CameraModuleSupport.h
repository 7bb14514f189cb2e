// Helpers that the camera modules compile into themselves (header only: each module
// carries its own copy, as the module contract asks): the guard that keeps exceptions
// inside a slot, and the hand-over of one of the module's images to the host.
#pragma once

#include "core/YCheck.h"
#include "core/YMemory.h"
#include "devices/CameraModule.h"

#include <cwchar>
#include <new>
#include <string>

namespace y::camera_module {

inline Camera* cameraOf(HCamera hCamera)
{
    return reinterpret_cast<Camera*>(hCamera);
}

// Nothing may leave a slot or an export: memory exhaustion becomes -4, anything else -1.
template <class Operation>
YResult guarded(Operation operation)
{
    try {
        return operation();
    } catch (const std::bad_alloc&) {
        return y::raise(Y_ERROR_OUT_OF_MEMORY);
    } catch (...) {
        return y::raise(Y_ERROR_FAILED);
    }
}

// Sets the camera's Id to the module's own copy of text.
inline YResult setId(Camera* camera, const std::wstring& text)
{
    void* copy = nullptr;
    Y_RETURN_IF_FAILED(YMemAlloc((text.size() + 1) * sizeof(YWChar), &copy));
    std::wmemcpy(static_cast<YWChar*>(copy), text.c_str(), text.size() + 1);
    camera->Id = static_cast<YWChar*>(copy);
    return Y_OK;
}

// Frees what every module keeps in the camera's own fields: Id and the video formats.
inline void freeIdAndFormats(Camera* camera)
{
    YMemFree(camera->Id);
    camera->Id = nullptr;
    YListFree(&camera->VideoFormats);
}

// Gives the host a copy of the module's image through createImage.
inline YResult deliverImage(HYImage image, HYImage* pHImage, CameraCreateImageProc createImage)
{
    void* pixels = nullptr;
    YPixelFormat format{};
    YUInt32 width = 0, height = 0, stride = 0;
    YSingle horizontal = 0, vertical = 0;
    Y_RETURN_IF_FAILED(YImageGetPixels(image, &pixels));
    Y_RETURN_IF_FAILED(YImageGetPixelFormat(image, &format));
    Y_RETURN_IF_FAILED(YImageGetWidth(image, &width));
    Y_RETURN_IF_FAILED(YImageGetHeight(image, &height));
    Y_RETURN_IF_FAILED(YImageGetStride(image, &stride));
    Y_RETURN_IF_FAILED(YImageGetHorzResolution(image, &horizontal));
    Y_RETURN_IF_FAILED(YImageGetVertResolution(image, &vertical));
    return createImage(format, width, height, 0, horizontal, vertical, static_cast<YInt32>(stride), pixels, pHImage);
}

} // namespace y::camera_module
