/*
 * Prepares URLs and ids for display, working on copies so the caller's text stays unchanged.
 */
#include "modules/common/CameraUrl.h"

#include "core/YStrings.h"

#include <string>

std::string CameraMaskUrlPassword(const std::string& url)
{
    std::string text = url;
    size_t scheme = text.find("://");
    size_t authorityStart = scheme == std::string::npos ? 0 : scheme + 3;
    size_t authorityEnd = text.find('/', authorityStart);
    if (authorityEnd == std::string::npos) authorityEnd = text.size();
    if (authorityEnd <= authorityStart) return text;
    size_t at = text.rfind('@', authorityEnd - 1);
    if (at != std::string::npos && at >= authorityStart) {
        size_t colon = text.find(':', authorityStart);
        if (colon != std::string::npos && colon < at) text.replace(colon + 1, at - colon - 1, "***");
    }
    return text;
}

YResult CameraSetIdUtf8(Camera* camera, const char* text)
{
    constexpr size_t idMax = 127;
    std::string id = text;
    if (id.size() > idMax) {
        // id[end] is the first byte dropped; a two-byte character at 126 and 127 moves end back to
        // 126.
        size_t end = idMax;
        while (end > 0 && (static_cast<unsigned char>(id[end]) & 0xC0) == 0x80) --end;
        id.resize(end);
    }
    return YStringUtf8ToWDup(id.c_str(), &camera->Id);
}
