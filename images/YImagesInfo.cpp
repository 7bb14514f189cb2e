/*
 * Fills the caller's narrow or wide information record from one shared constant, so that both
 * entry points describe the library alike.
 */
#include "images/YImages.h"

#include "core/YLibraryInfoInternal.h"

namespace {

const y::LibraryInfo imagesInfo{L"Yarvelle Images 2.6", L"Yarvelle Images", L"Yarvelle", y::makerNotice(), 2, 6, 1, 2};

} // namespace

extern "C" {

YResult YImagesGetInfoA(YLibraryInfoA* pInfo) { return y::fillLibraryInfo(imagesInfo, pInfo); }

YResult YImagesGetInfoW(YLibraryInfoW* pInfo) { return y::fillLibraryInfo(imagesInfo, pInfo); }

} // extern "C"
