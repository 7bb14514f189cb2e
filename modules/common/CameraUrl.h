// Camera URLs and ids as they are shown: a URL may carry a user's password, which no id,
// message or output may show.
#pragma once

#include "devices/CameraModule.h"

#include <string>

// The URL with the password of its "user:password@" part, if it has one, shown as "***".
std::string CameraMaskUrlPassword(const std::string& url);

// Sets the camera's Id from UTF-8 text cut to at most 127 characters, never inside a
// UTF-8 sequence.
YResult CameraSetIdUtf8(Camera* camera, const char* text);
