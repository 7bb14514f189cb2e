/*
 * Checks that a stream built from caller-supplied callbacks hands each operation to the right one.
 * The first test leaves callbacks out to see which error creation reports. The others use a
 * scripted stream that logs the calls by name, keeps the last value it received and returns a
 * result chosen by the test. That log shows the order of calls as well as calls that should not
 * have happened.
 */
#include "core/YCustomStream.h"

#include "support/error_assertions.h"
#include "scripted_stream.h"

#include <array>

namespace {

using Calls = std::vector<std::string>;

TEST(YCustomStream, EveryCallbackIsRequiredInOrder)
{
    const wchar_t* names[] = {L"pCanCloseProc",    L"pCloseProc",       L"pFreeProc",      L"pFlushProc",
                              L"pGetLengthProc",   L"pSetLengthProc",   L"pGetPositionProc", L"pSetPositionProc",
                              L"pSeekProc",        L"pReadByteProc",    L"pReadProc",      L"pWriteByteProc",
                              L"pWriteProc"};
    // The last round, 13, supplies all callbacks, and only then does the NULL out pointer come to
    // light.
    for (int missing = 0; missing <= 13; ++missing) {
        // Callbacks before the missing one are given, the rest are NULL.
        auto pick = [&](int index, auto callback) { return index < missing ? callback : nullptr; };
        HYStream h = reinterpret_cast<HYStream>(1);
        // The unary plus turns each lambda into a plain function pointer, because a closure and
        // nullptr have no common type in the conditional of pick. The fourth argument is NULL in
        // every round and is never reported as an error.
        YResult result = YCustomStreamCreate(
            Y_TRUE, Y_TRUE, Y_TRUE, nullptr, pick(0, +[](void*) -> YBool { return 1; }),
            pick(1, +[](void*) {}), pick(2, +[](void*) {}), pick(3, +[](void*) -> YResult { return 0; }),
            pick(4, +[](void*, YInt64*) -> YResult { return 0; }), pick(5, +[](void*, YInt64) -> YResult { return 0; }),
            pick(6, +[](void*, YInt64*) -> YResult { return 0; }), pick(7, +[](void*, YInt64) -> YResult { return 0; }),
            pick(8, +[](void*, YInt64, YSeekOrigin) -> YResult { return 0; }),
            pick(9, +[](void*, YInt32*) -> YResult { return 0; }),
            pick(10, +[](void*, void*, YUInt32, YUInt32*) -> YResult { return 0; }),
            pick(11, +[](void*, YByte) -> YResult { return 0; }),
            pick(12, +[](void*, const void*, YUInt32) -> YResult { return 0; }), nullptr);
        EXPECT_EQ(h, reinterpret_cast<HYStream>(1)); // pHStream itself is NULL here
        if (missing < 13) {
            EXPECT_EQ(result, -11);
            // All callbacks after the missing one are NULL too, so the expected name proves that
            // the checks run in parameter order.
            EXPECT_TRUE(ytest::hasError(-11, std::wstring(names[missing]) + L" is NULL", names[missing]));
        } else {
            EXPECT_Y_ERROR(result, -11, L"pHStream is NULL", L"pHStream");
        }
    }
}

TEST(YCustomStream, OperationsReachTheirCallbacksUnchanged)
{
    ytest::ScriptedStream script;
    script.source = {0x41, 0x42};
    HYStream h = nullptr;
    ASSERT_EQ(script.create(Y_TRUE, Y_TRUE, Y_TRUE, &h), 0);
    YInt64 value = 0;
    ASSERT_EQ(YStreamGetLength(h, &value), 0);
    // 42 and the position 7 below are the script's own answers, not properties of the two source
    // bytes.
    EXPECT_EQ(value, 42);
    ASSERT_EQ(YStreamGetPosition(h, &value), 0);
    EXPECT_EQ(value, 7);
    ASSERT_EQ(YStreamSeek(h, -9, 7), 0); // the origin is the callback's business
    EXPECT_EQ(script.lastValue, -9);
    EXPECT_EQ(script.lastOrigin, 7);
    ASSERT_EQ(YStreamSetLength(h, 11), 0);
    EXPECT_EQ(script.lastValue, 11);
    ASSERT_EQ(YStreamSetPosition(h, 12), 0);
    EXPECT_EQ(script.lastValue, 12);
    ASSERT_EQ(YStreamWriteByte(h, 0x99), 0);
    EXPECT_EQ(script.lastValue, 0x99);
    ASSERT_EQ(YStreamWrite(h, "abc", 3), 0);
    // For a block write the script keeps the byte count, here 3.
    EXPECT_EQ(script.lastValue, 3);
    YInt32 byte = 0;
    ASSERT_EQ(YStreamReadByte(h, &byte), 0);
    EXPECT_EQ(byte, 0x41);
    ASSERT_EQ(YStreamFlush(h), 0);
    // Nine operations gave nine calls, so none of them needs a helper callback, and creation
    // itself makes no call.
    EXPECT_EQ(script.calls, (Calls{"getLength", "getPosition", "seek", "setLength", "setPosition", "writeByte",
                                   "write", "readByte", "flush"}));

    // A negative result passes up with the caller's own record; a positive one is success.
    EXPECT_Y_ERROR(YStreamSetPosition(h, -1), -12, L"value is less than zero", L"value");
    // The rejected position left a -12 record. It serves as a marker: the callback's -14 must be
    // returned without replacing it.
    script.result = -14;
    char buffer[4];
    YUInt32 countRead = 0;
    EXPECT_EQ(YStreamRead(h, buffer, 4, &countRead), -14);
    EXPECT_TRUE(ytest::hasError(-12, L"value is less than zero", L"value")); // untouched
    script.result = 5;
    // The callback's 5 is not passed on; the caller sees plain 0.
    EXPECT_EQ(YStreamRead(h, buffer, 4, &countRead), 0);
    EXPECT_EQ(YStreamFlush(h), 0);
    YObjectFree(h);
}

TEST(YCustomStream, CloseNeedsTheCallersConsent)
{
    ytest::ScriptedStream script;
    script.canClose = Y_FALSE;
    HYStream h = nullptr;
    ASSERT_EQ(script.create(Y_TRUE, Y_FALSE, Y_FALSE, &h), 0);
    // A refused close is not an error: the call returns 0 and the stream stays open.
    ASSERT_EQ(YStreamClose(h), 0);
    YBool open = 0;
    ASSERT_EQ(YStreamIsOpen(h, &open), 0);
    EXPECT_EQ(open, 1);
    EXPECT_EQ(script.calls, Calls{"canClose"});
    YObjectFree(h);
    // Freeing asks once more, is refused again and releases the stream all the same, without a
    // close call.
    EXPECT_EQ(script.calls, (Calls{"canClose", "canClose", "free"}));
}

} // namespace
