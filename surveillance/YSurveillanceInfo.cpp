// The surveillance library's information record.
#include "surveillance/YSurveillance.h"

#include "core/YLibraryInfoInternal.h"

namespace {

// Both entry points fill the caller's record from this one constant, so the wide and narrow forms
// cannot disagree; only the type of pInfo picks the conversion.
const y::LibraryInfo surveillanceInfo{L"Yarvelle Surveillance 1.1", L"Yarvelle Surveillance", L"Yarvelle",
                                      y::makerNotice(), 1, 1, 0, 1};

} // namespace

extern "C" {

YResult YSurveillanceGetInfo(YLibraryInfoW* pInfo) { return y::fillLibraryInfo(surveillanceInfo, pInfo); }

YResult YSurveillanceGetInfoA(YLibraryInfoA* pInfo) { return y::fillLibraryInfo(surveillanceInfo, pInfo); }

} // extern "C"
