// One line of the Mobotix camera list: the camera's base URL, its camera (stream) name
// and the stream format; and what is made of them: the stream request and the id.
#pragma once

#include "core/YTypes.h"

#include <string>

struct MobotixCameraSettings {
    std::string url;        // the base URL, without a trailing "/"
    std::string cameraName; // "live" unless the list names one
    bool mxpeg = false;     // the MxPEG stream, else plain JPEG ("full")
};

// Reads a line (split in place): URL, camera name, stream format ("MxPEG" in any case
// selects MxPEG; the format field keeps the rest of the line). A URL without "http" is
// -10 "Config file contains invalid URL".
YResult MobotixParseCameraLine(char* line, MobotixCameraSettings* settings);

// The camera's stream request: "<url>/control/faststream.jpg?stream=MxPEG|full&camera=
// <name>&error=current".
std::string MobotixStreamUrl(const MobotixCameraSettings& settings);

// "[index] Mobotix <url> camera=<name>", the URL's password masked.
std::string MobotixCameraIdText(YInt32 index, const MobotixCameraSettings& settings);
