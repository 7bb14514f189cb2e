// Filling a library information record from one library's fixed values; every
// library's info getters share it.
#pragma once

#include "core/YCore.h"

namespace y {

struct LibraryInfo {
    const YWChar* title;
    const YWChar* product;
    const YWChar* company;
    const YWChar* notice;
    YInt32 versionMajor;
    YInt32 versionMinor;
    YInt32 versionBuild;
    YInt32 versionRevision;
};

// The maker's notice, a setting of the build.
const YWChar* makerNotice();

// Clear the error record, copy the texts, then the version numbers.
YResult fillLibraryInfo(const LibraryInfo& info, YLibraryInfoW* pInfo);
YResult fillLibraryInfo(const LibraryInfo& info, YLibraryInfoA* pInfo);

} // namespace y
