/*
 * Pins down what the general stream functions check before they reach a concrete stream, and in
 * which order: a null pointer is reported before a closed stream, and a closed stream before a
 * missing capability. One table of calls is run against null, against an object of another type
 * and against a closed stream. Memory streams stand for ordinary, read-only and closed streams,
 * while scripted streams record their callbacks, which shows that a refused call reached none of
 * them and that freeing closes first.
 */
#include "core/YStream.h"

#include "core/YBinaryReader.h"
#include "core/YMemoryStream.h"
#include "support/error_assertions.h"
#include "scripted_stream.h"

#include <functional>
#include <string>

namespace {

struct StreamCall {
    // Appears in failure traces and also selects the calls that a closed stream still answers, so
    // a new entry whose name begins with Can is expected to succeed there.
    const char* name;
    std::function<YResult(HYStream)> call;
};

// Every function that checks the handle, called with valid other arguments.
std::vector<StreamCall> handleCheckedCalls()
{
    // The lambdas run after this function has returned and capture nothing, so their targets must
    // be static. The tests never read the values stored here.
    static YByte buffer[4];
    static YBool flag;
    static YInt64 value64;
    static YInt32 value32;
    static YUInt32 countRead;
    // The values are in range and the pointers valid, which leaves the handle or the state of the
    // stream as the only reason to refuse a call.
    return {
        {"IsOpen", [](HYStream h) { return YStreamIsOpen(h, &flag); }},
        {"CanRead", [](HYStream h) { return YStreamCanRead(h, &flag); }},
        {"CanWrite", [](HYStream h) { return YStreamCanWrite(h, &flag); }},
        {"CanSeek", [](HYStream h) { return YStreamCanSeek(h, &flag); }},
        {"Close", [](HYStream h) { return YStreamClose(h); }},
        {"Flush", [](HYStream h) { return YStreamFlush(h); }},
        {"GetLength", [](HYStream h) { return YStreamGetLength(h, &value64); }},
        {"SetLength", [](HYStream h) { return YStreamSetLength(h, 1); }},
        {"GetPosition", [](HYStream h) { return YStreamGetPosition(h, &value64); }},
        {"SetPosition", [](HYStream h) { return YStreamSetPosition(h, 1); }},
        {"Seek", [](HYStream h) { return YStreamSeek(h, 0, ysoBegin); }},
        {"ReadByte", [](HYStream h) { return YStreamReadByte(h, &value32); }},
        {"Read", [](HYStream h) { return YStreamRead(h, buffer, 4, &countRead); }},
        {"WriteByte", [](HYStream h) { return YStreamWriteByte(h, 1); }},
        {"Write", [](HYStream h) { return YStreamWrite(h, buffer, 4); }},
    };
}

TEST(YStream, HandleChecksComeFirst)
{
    // A reader handle compiles where an HYStream is wanted, so the mistake can only be found at
    // run time.
    HYBinaryReader hReader = nullptr; // an object of another type
    ASSERT_EQ(YBinaryReaderGetNull(&hReader), 0);
    for (const auto& c : handleCheckedCalls()) {
        // All entries share the same two checks below, and the trace tells which one failed.
        SCOPED_TRACE(c.name);
        EXPECT_Y_ERROR(c.call(nullptr), -11, L"hStream is NULL", L"hStream");
        EXPECT_Y_ERROR(c.call(hReader), -10, L"hStream type is not the one that is expected", L"hStream");
    }
}

TEST(YStream, ClosedStreamRefusesAllButStateQueries)
{
    HYStream hStream = nullptr;
    ASSERT_EQ(YMemoryStreamCreate(&hStream), 0);
    ASSERT_EQ(YStreamClose(hStream), 0);
    for (const auto& c : handleCheckedCalls()) {
        SCOPED_TRACE(c.name);
        std::string name = c.name;
        // The three Can queries are matched by prefix. Together with IsOpen and Close, five of the
        // fifteen calls succeed, and the other ten must report the closed stream.
        if (name == "IsOpen" || name.starts_with("Can") || name == "Close") {
            EXPECT_EQ(c.call(hStream), 0);
        } else {
            EXPECT_Y_ERROR(c.call(hStream), -7, L"Can not perform the operation on a closed stream");
        }
    }
    YBool value = 1;
    for (auto query : {YStreamIsOpen, YStreamCanRead, YStreamCanWrite, YStreamCanSeek}) {
        // Set again before each query, so that the zero has to come from that query and not from
        // the one before.
        value = 1;
        ASSERT_EQ(query(hStream, &value), 0);
        EXPECT_EQ(value, 0);
    }
    YObjectFree(hStream);
}

TEST(YStream, ArgumentAndCapabilityChecksInOrder)
{
    HYStream hReadOnly = nullptr, hClosed = nullptr;
    const YByte bytes[4] = {1, 2, 3, 4};
    ASSERT_EQ(YMemoryStreamCreateFromBuffer(bytes, 4, &hReadOnly), 0);
    ASSERT_EQ(YMemoryStreamCreateFromBuffer(bytes, 4, &hClosed), 0);
    ASSERT_EQ(YStreamClose(hClosed), 0);
    // Declared here because the callbacks reach this object through a pointer: it must outlive the
    // handle, which the loop at the end of the test frees.
    ytest::ScriptedStream unseekable;
    HYStream hUnseekable = nullptr;
    ASSERT_EQ(unseekable.create(Y_TRUE, Y_TRUE, Y_FALSE, &hUnseekable), 0);

    YUInt32 countRead = 9;
    YInt64 value = 0;
    // Three things are wrong at once: the stream is closed and both pointers are null. The count
    // pointer is the one reported.
    EXPECT_Y_ERROR(YStreamRead(hClosed, nullptr, 1, nullptr), -11, L"pCountRead is NULL", L"pCountRead");
    EXPECT_Y_ERROR(YStreamRead(hReadOnly, nullptr, 1, &countRead), -11, L"pBuffer is NULL", L"pBuffer");
    // A null buffer is accepted when zero bytes are requested, while the same call with a count of
    // 1 was refused above.
    EXPECT_EQ(YStreamRead(hReadOnly, nullptr, 0, &countRead), 0); // reaches the operation, reads nothing
    EXPECT_EQ(countRead, 0u);
    EXPECT_Y_ERROR(YStreamWrite(hUnseekable, nullptr, 1), -11, L"pBuffer is NULL", L"pBuffer");
    EXPECT_Y_ERROR(YStreamGetLength(hClosed, nullptr), -11, L"pValue is NULL", L"pValue");

    // A stream made from this buffer can't be written even while open, as the next check shows,
    // yet the closed state is what gets reported.
    EXPECT_Y_ERROR(YStreamSetLength(hClosed, 1), -7, L"Can not perform the operation on a closed stream");
    EXPECT_Y_ERROR(YStreamSetLength(hReadOnly, 1), -6, L"The specified stream does not support writing");
    // Setting the length needs both capabilities; this stream can be written but not positioned.
    EXPECT_Y_ERROR(YStreamSetLength(hUnseekable, 1), -6, L"The specified stream does not support seeking");
    EXPECT_Y_ERROR(YStreamGetPosition(hUnseekable, &value), -6, L"The specified stream does not support seeking");
    EXPECT_Y_ERROR(YStreamWriteByte(hReadOnly, 1), -6, L"The specified stream does not support writing");
    EXPECT_Y_ERROR(YStreamSetPosition(hReadOnly, -1), -12, L"value is less than zero", L"value");
    EXPECT_TRUE(unseekable.calls.empty()); // no failed check reached a callback

    ytest::ScriptedStream writeOnly;
    HYStream hWriteOnly = nullptr;
    ASSERT_EQ(writeOnly.create(Y_FALSE, Y_TRUE, Y_TRUE, &hWriteOnly), 0);
    YInt32 byte = 0;
    EXPECT_Y_ERROR(YStreamReadByte(hWriteOnly, &byte), -6, L"The specified stream does not support reading");
    // Writing and seeking are both supported here, so only the negative value is left to refuse.
    EXPECT_Y_ERROR(YStreamSetLength(hWriteOnly, -1), -12, L"value is less than zero", L"value");

    for (HYStream h : {hReadOnly, hClosed, hUnseekable, hWriteOnly}) YObjectFree(h);
}

TEST(YStream, SuccessLeavesEarlierErrorInPlace)
{
    HYStream hStream = nullptr;
    ASSERT_EQ(YMemoryStreamCreate(&hStream), 0);
    EXPECT_Y_ERROR(YStreamSetPosition(hStream, -5), -12, L"value is less than zero", L"value");
    ASSERT_EQ(YStreamWriteByte(hStream, 7), 0);
    YInt64 position = 0;
    ASSERT_EQ(YStreamGetPosition(hStream, &position), 0);
    EXPECT_EQ(position, 1);
    // A successful call does not clear the error record. Callers must therefore look at the result
    // first, since a recorded error may belong to an earlier call.
    EXPECT_TRUE(ytest::hasError(-12, L"value is less than zero", L"value"));
    YObjectFree(hStream);
}

TEST(YStream, ReadThatClaimsMoreThanAskedIsRefused)
{
    ytest::ScriptedStream script;
    script.source = {1, 2, 3, 4};
    // The callback copies two bytes but reports three. The stream function must refuse this and
    // set the count to 0, or a caller would take three bytes from a buffer of two.
    script.extraCount = 1;
    HYStream hStream = nullptr;
    ASSERT_EQ(script.create(Y_TRUE, Y_FALSE, Y_TRUE, &hStream), 0);
    YByte buffer[2] = {};
    YUInt32 countRead = 99;
    EXPECT_Y_ERROR(YStreamRead(hStream, buffer, 2, &countRead), -1,
                   L"The stream reported more bytes read than were requested");
    EXPECT_EQ(countRead, 0u);

    script.extraCount = 0; // an honest count passes
    // The refused read had already moved the script on by two bytes, so this one receives 3 and 4,
    // the last bytes of the source.
    ASSERT_EQ(YStreamRead(hStream, buffer, 2, &countRead), 0);
    EXPECT_EQ(countRead, 2u);
    YObjectFree(hStream);
}

TEST(YStream, FreeClosesOpenStreamThenFrees)
{
    ytest::ScriptedStream script;
    HYStream hStream = nullptr;
    ASSERT_EQ(script.create(Y_TRUE, Y_TRUE, Y_TRUE, &hStream), 0);
    YObjectFree(hStream);
    EXPECT_EQ(script.calls, (std::vector<std::string>{"canClose", "close", "free"}));

    ytest::ScriptedStream closedFirst;
    ASSERT_EQ(closedFirst.create(Y_TRUE, Y_TRUE, Y_TRUE, &hStream), 0);
    ASSERT_EQ(YStreamClose(hStream), 0);
    ASSERT_EQ(YStreamClose(hStream), 0); // closing a closed stream calls nothing
    YObjectFree(hStream);
    // The list is the same as above, but canClose and close now come from the first explicit
    // close, and the free adds only its own entry.
    EXPECT_EQ(closedFirst.calls, (std::vector<std::string>{"canClose", "close", "free"}));
}

} // namespace
