/*
 * Answers the library information queries of the device manager, wide and narrow, from one
 * constant record, so both forms report the same names, notice and version.
 */
#include "devices/CameraMan.h"

#include "core/YLibraryInfoInternal.h"

namespace {

const y::LibraryInfo deviceManagerInfo{L"Yarvelle Device Manager 3.1", L"Yarvelle Device Manager", L"Yarvelle",
                                       y::makerNotice(), 3, 1, 0, 1};

} // namespace

extern "C" {

YResult DeviceManagerGetInfoW(YLibraryInfoW* pInfo) { return y::fillLibraryInfo(deviceManagerInfo, pInfo); }

YResult DeviceManagerGetInfoA(YLibraryInfoA* pInfo) { return y::fillLibraryInfo(deviceManagerInfo, pInfo); }

} // extern "C"
