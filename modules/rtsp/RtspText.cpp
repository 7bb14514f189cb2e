/*
 * Scans and copies the NUL-terminated text used in RTSP exchanges. HeaderGetValue builds on
 * StrStrNoCase, while the other helpers stand alone; none keeps state between calls. SplitLines
 * writes into the caller's buffer, so it needs a writable copy.
 */
#include "modules/rtsp/RtspText.h"

#include <cctype>
#include <cstring>

char* SplitLines(char* text, char* type, char** value)
{
    char* end = std::strstr(text, "\r\n");
    if (end == nullptr) return nullptr;
    if (type != nullptr && value != nullptr) {
        *end = '\0';
        *type = text[0];
        // A line shorter than "x=" has an empty value.
        *value = end - text >= 2 ? text + 2 : end;
        if (end - text >= 2) text[1] = '\0';
    }
    return end + 2;
}

const char* StrStrNoCase(const char* text, const char* pattern)
{
    if (text == nullptr || pattern == nullptr) return nullptr;
    size_t patternLength = std::strlen(pattern);
    for (const char* at = text; *at != '\0'; ++at) {
        size_t i = 0;
        while (i < patternLength && at[i] != '\0' &&
               std::tolower(static_cast<unsigned char>(at[i])) == std::tolower(static_cast<unsigned char>(pattern[i])))
            ++i;
        if (i == patternLength) return at;
    }
    return patternLength == 0 ? text : nullptr;
}

int HeaderGetValue(const char* text, const char* name, size_t capacity, char* value)
{
    if (text == nullptr || name == nullptr || value == nullptr || capacity == 0) return -100;
    const char* found = StrStrNoCase(text, name);
    if (found == nullptr) return -1;
    // The search starts at the name itself, so for "Session: " the blank is the name's own last
    // character and the value begins right after it. With capacity 4, the value "12345" is cut to
    // "123" and 3 is returned.
    const char* blank = std::strchr(found, ' ');
    size_t count = 0;
    if (blank != nullptr) {
        const char* start = blank + 1;
        while (start[count] != '\0' && start[count] != '\r' && count + 1 < capacity) ++count;
        std::memcpy(value, start, count);
    }
    value[count] = '\0';
    return static_cast<int>(count);
}

void CopyText(char* target, size_t capacity, const char* source, size_t count)
{
    // capacity must be at least 1, as 0 would wrap around; the default count is the largest size_t
    // and so sets no limit.
    size_t length = strnlen(source, capacity - 1);
    if (count < length) length = count;
    std::memcpy(target, source, length);
    target[length] = '\0';
}

std::string UrlAuthority(const char* url)
{
    const char* scheme = std::strstr(url, "://");
    const char* start = scheme != nullptr ? scheme + 3 : url;
    const char* end = std::strchr(start, '/');
    return end != nullptr ? std::string(start, end) : std::string(start);
}
