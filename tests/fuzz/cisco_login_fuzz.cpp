// A Cisco camera's login answer: it passes only with ">Success<" and "sessionID: " in
// it, and the session id taken stays within its field, holds no line break and is the
// answer's own text after the name.
#include "core/YErrors.h"
#include "fuzz/saved_bytes_fuzz.h"
#include "modules/cisco/CiscoLogin.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSizeType bufferSize = 0;
    if (!yfuzz::prepareInput(size, &bufferSize)) return 0;
    std::string answer(reinterpret_cast<const char*>(data), size);
    const char* text = answer.c_str();
    char sessionId[CiscoSessionIdSize];
    std::memset(sessionId, 'x', sizeof sessionId);
    YResult result = CiscoReadLoginAnswer(text, sessionId);
    const char* name = std::strstr(text, "sessionID: ");
    yfuzz::require((result == 0) == (std::strstr(text, ">Success<") != nullptr && name != nullptr));
    if (result == 0) {
        size_t length = strnlen(sessionId, sizeof sessionId);
        yfuzz::require(length < sizeof sessionId);
        yfuzz::require(std::strpbrk(sessionId, "\r\n") == nullptr);
        yfuzz::require(std::strncmp(sessionId, name + 11, length) == 0);
    }
    YErrorClear();
    return 0;
}
