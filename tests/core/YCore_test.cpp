/*
 * Checks the core library's version data, its bit-reversal table and the lifetime of the
 * per-thread error record. The record tests depend on order: a failure creates a record, and
 * shutdown or thread exit then removes it.
 */
#include "core/YCore.h"

#include "core/YCheck.h"
#include "core/YMemory.h"
#include "support/error_assertions.h"
#include "support/library_info_assertions.h"

#include <thread>

namespace {

TEST(YCore, LibraryInformation)
{
    ytest::expectLibraryInfo(YCoreGetInfoW, YCoreGetInfoA, {L"Yarvelle Core 3.0", L"Yarvelle Core", 3, 1, 1, 0});
}

TEST(YCore, BitReverseTable)
{
    const YByte* table = YGetBitReverseTable();
    const struct {
        int in, out;
    } cases[] = {{0x00, 0x00}, {0x01, 0x80}, {0x02, 0x40}, {0x03, 0xC0}, {0x0F, 0xF0}, {0x80, 0x01}, {0xFF, 0xFF}};
    for (const auto& c : cases) EXPECT_EQ(table[c.in], c.out) << c.in;
    // Reversing twice must give back the index, as in 0x03 to 0xC0 to 0x03, which covers all 256
    // entries beyond the samples.
    for (int i = 0; i < 256; ++i) EXPECT_EQ(table[table[i]], i);
}

TEST(YCore, AfterShutdownFailuresKeepNoRecord)
{
    y::raiseNull(L"before");
    YCoreShutdown(); // frees this thread's record with the slot
    void* block = nullptr;
    // An alignment of 3 fails with -10 both before and after the restart; what differs is whether
    // a record is kept.
    EXPECT_EQ(YMemAllocAligned(16, 3, 0, &block), -10);
    EXPECT_EQ(YErrorGetLast(), nullptr);
    EXPECT_EQ(YErrorClear(), 0);
    YErrorSet(-1, L"ignored", L"p", "f", L"file", 1, Y_TRUE);
    EXPECT_EQ(YErrorGetLast(), nullptr);
    // Later tests in the process need error records, so the library is started again here.
    YCoreStartup();
    EXPECT_EQ(YMemAllocAligned(16, 3, 0, &block), -10);
    EXPECT_TRUE(ytest::hasError(-10, L"alignment must be power of 2"));
    YErrorClear();
}

TEST(YCore, ThreadExitFreesTheThreadsRecord)
{
    std::thread worker([] {
        y::raiseNull(L"worker");
        ASSERT_NE(YErrorGetLast(), nullptr);
        YCoreThreadExit();
        EXPECT_EQ(YErrorGetLast(), nullptr);
        y::raiseNull(L"again"); // a later failure starts a new record; thread exit frees it
    });
    worker.join();
}

} // namespace
