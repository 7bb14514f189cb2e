#include "tools/support/LibraryCalls.h"

#include "core/YErrors.h"

#include <string>

namespace tools {

namespace {

std::string describe(const char* call, YResult result)
{
    std::string text = std::string(call) + " failed with " + std::to_string(result);
    const YErrorRecord* record = YErrorGetLast();
    const YResult length = record != nullptr ? YErrorGetMessageA(record, nullptr) : -1;
    if (length > 0) {
        std::string message(static_cast<size_t>(length) + 1, '\0');
        YErrorGetMessageA(record, message.data());
        message.resize(static_cast<size_t>(length));
        text += ": " + message;
    }
    return text;
}

} // namespace

CallFailed::CallFailed(const char* call, YResult result) : std::runtime_error(describe(call, result)) {}

void check(YResult result, const char* call)
{
    if (result < 0) throw CallFailed(call, result);
}

std::vector<YByte> savedTemplate(HYFaceTemplate hTemplate)
{
    YSizeType size = 0;
    check(YFaceTemplateGetSize(hTemplate, 0, &size), "YFaceTemplateGetSize");
    std::vector<YByte> bytes(size);
    check(YFaceTemplateSaveToMemory(hTemplate, bytes.data(), size, 0, &size), "YFaceTemplateSaveToMemory");
    bytes.resize(size);
    return bytes;
}

} // namespace tools
