/*
 * Turns one camera list line into settings, and those settings into the stream request and the id
 * text. The parser normalises the URL and fills in defaults, so the two builders just join strings
 * without checking.
 */
#include "modules/mobotix/MobotixCameraLine.h"

#include "core/YCheck.h"
#include "core/YErrors.h"
#include "modules/common/CameraList.h"
#include "modules/common/CameraUrl.h"

#include <strings.h>

#include <cstring>

YResult MobotixParseCameraLine(char* line, MobotixCameraSettings* settings)
{
    char* fields[3] = {};
    int fieldCount = CameraListSplit(line, fields, 3);
    std::string url = fields[0];
    if (url.find("http") == std::string::npos) return y::raise(Y_ERROR_ARGUMENT, L"Config file contains invalid URL");
    if (!url.empty() && url.back() == '/') url.pop_back();
    settings->url = url;
    // A missing or empty second field both give "live".
    settings->cameraName = fieldCount > 1 && fields[1][0] != '\0' ? fields[1] : "live";
    // Any other format text, or none, selects the "full" stream.
    settings->mxpeg = fieldCount > 2 && strcasecmp(fields[2], "MxPEG") == 0;
    return Y_OK;
}

std::string MobotixStreamUrl(const MobotixCameraSettings& settings)
{
    std::string url = settings.url;
    url.append("/control/faststream.jpg?stream=")
        .append(settings.mxpeg ? "MxPEG" : "full")
        .append("&camera=")
        .append(settings.cameraName)
        .append("&error=current");
    return url;
}

std::string MobotixCameraIdText(YInt32 index, const MobotixCameraSettings& settings)
{
    std::string id = "[";
    id.append(std::to_string(index))
        .append("] Mobotix ")
        .append(CameraMaskUrlPassword(settings.url))
        .append(" camera=")
        .append(settings.cameraName);
    return id;
}
