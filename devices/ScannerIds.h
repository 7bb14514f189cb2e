// Device ids of the scanner bridge: owned ScanBStr strings and their comparison.
#pragma once

#include "platform/bstr.h"

#include <memory>

namespace y::devices {

struct ScanBStrRelease {
    void operator()(wchar_t* text) const { ScanBStrFree(text); }
};
using ScanBStrPtr = std::unique_ptr<wchar_t, ScanBStrRelease>;

// A new ScanBStr copy of a terminated id; NULL for NULL (or when memory runs out).
ScanBStrPtr copyDeviceId(const wchar_t* id);

// Whether two ids are the same device: equal unit by unit once both are lower-cased
// (towlower); NULL is the empty id.
bool sameDeviceId(const wchar_t* id1, const wchar_t* id2);

} // namespace y::devices
