// The matchers library's information record.
#include "biometrics/matchers/YMatchers.h"

#include "core/YLibraryInfoInternal.h"

namespace {

// Holds one constant record describing the library; both exported getters fill the caller's
// structure from it, so the wide and narrow answers come from the same source.
const y::LibraryInfo matchersInfo{L"Yarvelle Biometric Template Matchers 3.1", L"Yarvelle Biometrics", L"Yarvelle",
                                  y::makerNotice(), 3, 1, 1, 0};

} // namespace

extern "C" {

YResult YMatchersGetInfoW(YLibraryInfoW* pInfo) { return y::fillLibraryInfo(matchersInfo, pInfo); }

YResult YMatchersGetInfoA(YLibraryInfoA* pInfo) { return y::fillLibraryInfo(matchersInfo, pInfo); }

} // extern "C"
