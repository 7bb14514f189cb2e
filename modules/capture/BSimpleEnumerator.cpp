/*
 * Walks a vector of names with one index, cursor_, that Reset, Next and GetCurrent share. It
 * begins past the end, so a walk must open with Reset. On an empty list Reset still gives 0, but
 * GetCurrent then gives 1.
 */
#include "modules/capture/BSimpleEnumerator.h"

#include <algorithm>
#include <cstring>

namespace capture {

BSimpleEnumerator::BSimpleEnumerator(const char* name, const char* version, std::initializer_list<const char*> names)
    : name_(name), version_(version)
{
    for (const char* listed : names) AddName(listed);
}

void BSimpleEnumerator::Destroy(int flags)
{
    destroyObject(this, flags);
}

int BSimpleEnumerator::Reset(const char* filter)
{
    // "*" has no case, so the case-insensitive compare is an exact one.
    if (filter == nullptr || std::strcmp(filter, "*") != 0) return 1;
    cursor_ = 0;
    return 0;
}

int BSimpleEnumerator::Next()
{
    // Without this check, Next before Reset would wrap the initial cursor, the largest size_t,
    // round to 0.
    if (cursor_ >= names_.size()) return 1;
    ++cursor_;
    return cursor_ >= names_.size() ? 1 : 0;
}

int BSimpleEnumerator::GetCurrent(char* buffer, int* pSize, int bufferLength)
{
    if (pSize == nullptr || cursor_ >= names_.size()) return 1;
    const std::string& current = names_[cursor_];
    *pSize = static_cast<int>(current.size() + 1);
    if (buffer != nullptr && bufferLength > 0) {
        // "Capturer2" with bufferLength 4 yields "Cap" and a terminator, while *pSize still
        // reports 10.
        std::size_t copied = std::min(current.size(), static_cast<std::size_t>(bufferLength - 1));
        std::memcpy(buffer, current.data(), copied);
        buffer[copied] = '\0';
    }
    return 0;
}

void BSimpleEnumeratorObj::Destroy(int flags)
{
    destroyObject(this, flags);
}

IBCommon* BSimpleEnumeratorObj::QueryInterface(const char* name)
{
    if (name != nullptr && std::strcmp(name, "Enumerator") == 0) return static_cast<IBEnumerator*>(this);
    return nullptr;
}

int BSimpleEnumeratorObj::Release()
{
    delete this;
    return 0;
}

} // namespace capture
