// Choosing a format by file name: the first format in registry order that offers what
// the caller needs and one of whose file-filter patterns matches the name's end.
#include "core/YCheck.h"
#include "core/YMemory.h"
#include "core/YStrings.h"
#include "images/formats/YImageFormatInternal.h"

#include <cwctype>
#include <string_view>
#include <type_traits>

namespace y::images {

namespace {

// A pattern "*<tail>" matches a name that ends in tail, letter case ignored. Patterns
// not starting with "*" match nothing, and wildcards in the tail end the comparison
// without a match, so "*.jpg" matches "PHOTO.JPG" and ".jpg" but not "jpg".
bool patternMatches(std::wstring_view pattern, std::wstring_view name)
{
    if (pattern.empty() || pattern.front() != L'*') return false;
    const std::wstring_view tail = pattern.substr(1);
    if (tail.size() > name.size()) return false;
    for (size_t i = 1; i <= tail.size(); ++i) {
        const YWChar p = tail[tail.size() - i];
        if (p == L'*' || p == L'?') return false;
        if (std::towupper(static_cast<wint_t>(p)) != std::towupper(static_cast<wint_t>(name[name.size() - i]))) {
            return false;
        }
    }
    return true;
}

// One pattern of the ";"-separated filter matches; empty patterns are skipped.
bool filterMatches(std::wstring_view filter, std::wstring_view name)
{
    while (!filter.empty()) {
        const size_t end = filter.find(L';');
        const std::wstring_view pattern = filter.substr(0, end);
        if (!pattern.empty() && patternMatches(pattern, name)) return true;
        if (end == std::wstring_view::npos) break;
        filter.remove_prefix(end + 1);
    }
    return false;
}

bool offers(const YImageFormat& format, YInt32 flags)
{
    if ((flags & selectForReading) != 0 && !formatCanRead(format)) return false;
    if ((flags & selectForWriting) != 0 && !formatCanWrite(format)) return false;
    return true;
}

YResult checkSelectArguments(const void* szFileName, YInt32 flags, const HYImageFormat* pHImageFormat)
{
    YErrorClear();
    if (szFileName == nullptr || pHImageFormat == nullptr) return raise(Y_ERROR_ARGUMENT_NULL);
    if (flags < selectForReading || flags > (selectForReading | selectForWriting)) return raise(Y_ERROR_ARGUMENT);
    return Y_OK;
}

HYImageFormat handleOf(const YImageFormat* format)
{
    return format == nullptr ? nullptr : const_cast<YObject*>(&format->base);
}

} // namespace

const YImageFormat* selectFormat(const YWChar* szFileName, YInt32 flags)
{
    for (YInt32 i = 0; i < registryFormatCount; ++i) {
        const YImageFormat& format = *registryFormat(i);
        if (offers(format, flags) && filterMatches(format.fileFilter, szFileName)) return &format;
    }
    return nullptr;
}

YResult selectFormat(const char* szFileName, YInt32 flags, const YImageFormat** ppFormat)
{
    YWChar* wideName = nullptr;
    Y_RETURN_IF_FAILED(YStringUtf8ToWDup(szFileName, &wideName));
    *ppFormat = selectFormat(wideName, flags);
    YMemFree(wideName);
    return Y_OK;
}

namespace {

template <typename Char>
YResult resolve(const Char* szFileName, YInt32 flags, HYImageFormat* pHImageFormat)
{
    if (*pHImageFormat != nullptr) return Y_OK;
    Y_CHECK_NOT_NULL(szFileName);
    const YImageFormat* format = nullptr;
    if constexpr (std::is_same_v<Char, char>) {
        Y_RETURN_IF_FAILED(selectFormat(szFileName, flags, &format));
    } else {
        format = selectFormat(szFileName, flags);
    }
    if (format == nullptr) return raise(Y_ERROR_NOT_SUPPORTED);
    *pHImageFormat = handleOf(format);
    return Y_OK;
}

} // namespace

YResult resolveFormat(const char* szFileName, YInt32 flags, HYImageFormat* pHImageFormat)
{
    return resolve(szFileName, flags, pHImageFormat);
}

YResult resolveFormat(const YWChar* szFileName, YInt32 flags, HYImageFormat* pHImageFormat)
{
    return resolve(szFileName, flags, pHImageFormat);
}

} // namespace y::images

using namespace y::images;

extern "C" {

YResult YImageFormatSelectA(const char* szFileName, YInt32 flags, HYImageFormat* pHImageFormat)
{
    Y_RETURN_IF_FAILED(checkSelectArguments(szFileName, flags, pHImageFormat));
    *pHImageFormat = nullptr;
    const YImageFormat* format = nullptr;
    Y_RETURN_IF_FAILED(selectFormat(szFileName, flags, &format));
    *pHImageFormat = handleOf(format);
    return Y_OK;
}

YResult YImageFormatSelectW(const YWChar* szFileName, YInt32 flags, HYImageFormat* pHImageFormat)
{
    Y_RETURN_IF_FAILED(checkSelectArguments(szFileName, flags, pHImageFormat));
    *pHImageFormat = handleOf(selectFormat(szFileName, flags));
    return Y_OK;
}

} // extern "C"
