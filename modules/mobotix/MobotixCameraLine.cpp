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
    settings->cameraName = fieldCount > 1 && fields[1][0] != '\0' ? fields[1] : "live";
    settings->mxpeg = fieldCount > 2 && strcasecmp(fields[2], "MxPEG") == 0;
    return Y_OK;
}

std::string MobotixStreamUrl(const MobotixCameraSettings& settings)
{
    return settings.url + "/control/faststream.jpg?stream=" + (settings.mxpeg ? "MxPEG" : "full") +
           "&camera=" + settings.cameraName + "&error=current";
}

std::string MobotixCameraIdText(YInt32 index, const MobotixCameraSettings& settings)
{
    return "[" + std::to_string(index) + "] Mobotix " + CameraMaskUrlPassword(settings.url) +
           " camera=" + settings.cameraName;
}
