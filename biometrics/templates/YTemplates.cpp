// The templates library's information record.
#include "biometrics/templates/YTemplates.h"

#include "core/YLibraryInfoInternal.h"

namespace {

// Both entry points fill the caller's record from this one constant, the type of pInfo choosing
// the form that y::fillLibraryInfo writes.
const y::LibraryInfo templatesInfo{L"Yarvelle Biometric Templates 3.1", L"Yarvelle Biometrics", L"Yarvelle",
                                   y::makerNotice(), 3, 1, 1, 0};

} // namespace

extern "C" {

YResult YTemplatesGetInfoW(YLibraryInfoW* pInfo) { return y::fillLibraryInfo(templatesInfo, pInfo); }

YResult YTemplatesGetInfoA(YLibraryInfoA* pInfo) { return y::fillLibraryInfo(templatesInfo, pInfo); }

} // extern "C"
