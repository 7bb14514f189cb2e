#include "biometrics/extractors/face/YExtractors.h"

#include "core/YLibraryInfoInternal.h"

namespace {

const y::LibraryInfo extractorsInfo{L"Yarvelle Biometric Template Extractors 3.1", L"Yarvelle Biometrics",
                                    L"Yarvelle", y::makerNotice(), 3, 1, 2, 2};

} // namespace

extern "C" {

YResult YExtractorsGetInfo(YLibraryInfoW* pInfo) { return y::fillLibraryInfo(extractorsInfo, pInfo); }

YResult YExtractorsGetInfoA(YLibraryInfoA* pInfo) { return y::fillLibraryInfo(extractorsInfo, pInfo); }

} // extern "C"
