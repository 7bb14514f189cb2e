// Start-up and shut-down of the core runtime, its library information and the
// bit-reversal table.
#include "core/YCore.h"

#include "core/YCpuInfo.h"
#include "core/YErrors.h"
#include "core/YLibraryInfoInternal.h"
#include "core/YStopwatch.h"

#include <array>

namespace {

constexpr std::array<YByte, 256> makeBitReverseTable()
{
    std::array<YByte, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned reversed = 0;
        for (unsigned bit = 0; bit < 8; ++bit)
            if (i & (1u << bit)) reversed |= 0x80u >> bit;
        table[i] = static_cast<YByte>(reversed);
    }
    return table;
}

constexpr std::array<YByte, 256> bitReverseTable = makeBitReverseTable();

const y::LibraryInfo coreInfo{L"Yarvelle Core 3.0", L"Yarvelle Core", L"Yarvelle", y::makerNotice(), 3, 1, 1, 0};

} // namespace

extern "C" {

void YCoreStartup(void)
{
    YErrorStartup(); // without a slot the process simply keeps no error records
    YCpuInfoDetect();
    YStopwatchInitialize();
}

void YCoreShutdown(void)
{
    YTlsThreadDetach();
    YErrorShutdown();
}

void YCoreThreadExit(void)
{
    YTlsThreadDetach();
}

YResult YCoreGetInfoW(YLibraryInfoW* pInfo)
{
    return y::fillLibraryInfo(coreInfo, pInfo);
}

YResult YCoreGetInfoA(YLibraryInfoA* pInfo)
{
    return y::fillLibraryInfo(coreInfo, pInfo);
}

const YByte* YGetBitReverseTable(void)
{
    return bitReverseTable.data();
}

} // extern "C"
