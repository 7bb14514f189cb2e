/*
 * Copies one library's titles, notice and version numbers into a caller's record, as wide text or
 * converted to UTF-8 by the record's type. Either way the texts go first and the version last, so
 * a text that fails to copy ends the call with the version fields untouched and the earlier texts
 * already replaced.
 */
#include "core/YLibraryInfoInternal.h"

#include "core/YCheck.h"
#include "core/YStrings.h"

#ifndef VIGILUX_NOTICE
#define VIGILUX_NOTICE "Copyright (C) Yarvelle. All rights reserved."
#endif

namespace y {
namespace {

template <typename Record>
void storeVersion(const LibraryInfo& info, Record* pInfo)
{
    pInfo->versionMajor = info.versionMajor;
    pInfo->versionMinor = info.versionMinor;
    pInfo->versionBuild = info.versionBuild;
    pInfo->versionRevision = info.versionRevision;
    pInfo->reserved = 0;
}

} // namespace

const YWChar* makerNotice()
{
    // The empty wide literal joins with the notice into one wide literal, so VIGILUX_NOTICE must
    // be a string literal, not a pointer.
    return L"" VIGILUX_NOTICE;
}

YResult fillLibraryInfo(const LibraryInfo& info, YLibraryInfoW* pInfo)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(pInfo);
    Y_RETURN_IF_FAILED(YStringCopyW(info.title, pInfo->title));
    Y_RETURN_IF_FAILED(YStringCopyW(info.product, pInfo->product));
    Y_RETURN_IF_FAILED(YStringCopyW(info.company, pInfo->company));
    Y_RETURN_IF_FAILED(YStringCopyW(info.notice, pInfo->notice));
    storeVersion(info, pInfo);
    return Y_OK;
}

YResult fillLibraryInfo(const LibraryInfo& info, YLibraryInfoA* pInfo)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(pInfo);
    Y_RETURN_IF_FAILED(YStringWToUtf8(info.title, pInfo->title));
    Y_RETURN_IF_FAILED(YStringWToUtf8(info.product, pInfo->product));
    Y_RETURN_IF_FAILED(YStringWToUtf8(info.company, pInfo->company));
    Y_RETURN_IF_FAILED(YStringWToUtf8(info.notice, pInfo->notice));
    storeVersion(info, pInfo);
    return Y_OK;
}

} // namespace y
