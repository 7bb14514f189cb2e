// The module's side of the camera fields the host shares with it: the handle, the Id
// (the module's own copy of the text) and the video formats.
#pragma once

#include "devices/CameraModule.h"

#include <string>

inline Camera* CameraOf(HCamera hCamera)
{
    return reinterpret_cast<Camera*>(hCamera);
}

// Sets the camera's Id to the module's own copy of text.
YResult CameraSetId(Camera* camera, const std::wstring& text);

// Gives the camera the single video format {-1, -1, -1}: the stream decides size and
// rate, so the host can choose nothing.
YResult CameraOfferStreamDecidedFormat(Camera* camera);

// Frees what every module keeps in the camera's own fields: Id and the video formats.
void CameraFreeIdAndFormats(Camera* camera);
