/*
 * Copies device ids into owning pointers and compares them without regard to case.
 */
#include "devices/ScannerIds.h"

#include <cwctype>

namespace y::devices {

ScanBStrPtr copyDeviceId(const wchar_t* id)
{
    return ScanBStrPtr(ScanBStrAlloc(id));
}

bool sameDeviceId(const wchar_t* id1, const wchar_t* id2)
{
    const wchar_t* left = id1 != nullptr ? id1 : L"";
    const wchar_t* right = id2 != nullptr ? id2 : L"";
    for (;; ++left, ++right) {
        if (std::towlower(static_cast<wint_t>(*left)) != std::towlower(static_cast<wint_t>(*right))) return false;
        // The units match here, so one terminator means both ids ended.
        if (*left == L'\0') return true;
    }
}

} // namespace y::devices
