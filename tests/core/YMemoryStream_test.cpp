/*
 * Runs in-memory streams through their handle-based calls and compares result codes, error
 * messages and the state left behind. A typical test creates a stream into a Stream holder, writes
 * bytes, then reads length, position, capacity or content back through the small helpers. Several
 * tests make such reads after a refused call, because a refusal must leave content and position as
 * they were. Steps inside a test build on the bytes, position and capacity left by earlier steps,
 * so their order matters.
 */
#include "core/YMemoryStream.h"

#include "core/YMemory.h"
#include "support/error_assertions.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A memory stream freed at the end of the test.
struct Stream {
    // Null until a creator fills it, so a test that stops at a failed creation can still destroy
    // the holder: YObjectFree accepts null.
    HYStream h = nullptr;
    ~Stream() { YObjectFree(h); }
    operator HYStream() const { return h; }
};

YInt64 positionOf(HYStream hStream)
{
    // -1 is no valid position, so a call that succeeds without storing a result shows up in the
    // caller's comparison. EXPECT is used because ASSERT cannot appear in a function that returns
    // a value.
    YInt64 value = -1;
    EXPECT_EQ(YStreamGetPosition(hStream, &value), 0);
    return value;
}

YInt64 lengthOf(HYStream hStream)
{
    YInt64 value = -1;
    EXPECT_EQ(YStreamGetLength(hStream, &value), 0);
    return value;
}

YUInt32 capacityOf(HYStream hStream)
{
    YUInt32 value = 0;
    EXPECT_EQ(YMemoryStreamGetCapacity(hStream, &value), 0);
    return value;
}

// Copies the whole content from its first byte, wherever the position stands. The copy call takes
// no buffer size, so the string must be sized from the length first.
std::string contentOf(HYStream hStream)
{
    std::string bytes(static_cast<size_t>(lengthOf(hStream)), '\0');
    EXPECT_EQ(YMemoryStreamCopyToBuffer(hStream, bytes.data()), 0);
    return bytes;
}

TEST(YMemoryStream, GrowthBySingleBytesFollowsTheGrowDelta)
{
    // A growDelta of -1 doubles the capacity, -2 adds half of it, 0 forbids growth and a positive
    // value adds that many bytes. Capacities and maximums below 16 are raised to 16. In the last
    // row 20 grows to 30 at write 21; write 31 would step to 30 + 15 = 45, which is above 40, so
    // it fails although 31 bytes would stay under the maximum.
    struct Case {
        YUInt32 capacity, maxCapacity;
        YInt32 growDelta;
        int bytes;                       // single-byte writes that succeed
        // Holds each new capacity once. With a delta of 10 the changes come at writes 17 and 27,
        // giving 16, 26, 36.
        std::vector<YUInt32> capacities; // capacity after writes 1, 17, 33, ...
        YResult next;                    // result of one more write
    } cases[] = {
        {0, 0xFFFFFFFF, -1, 33, {16, 32, 64}, 0},
        {5, 10, -1, 16, {16}, -12},            // both raised to 16
        {16, 0xFFFFFFFF, 0, 16, {16}, -7},     // not growable
        {16, 0xFFFFFFFF, 10, 33, {16, 26, 36}, 0},
        {20, 40, -2, 30, {20, 30}, -12},       // adds a half; a step past the maximum is refused
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.growDelta);
        Stream s;
        ASSERT_EQ(YMemoryStreamCreateEx(c.capacity, c.maxCapacity, c.growDelta, &s.h), 0);
        std::vector<YUInt32> seen;
        for (int i = 0; i < c.bytes; ++i) {
            ASSERT_EQ(YStreamWriteByte(s, static_cast<YByte>(i)), 0) << i;
            if (seen.empty() || seen.back() != capacityOf(s)) seen.push_back(capacityOf(s));
        }
        EXPECT_EQ(seen, c.capacities);
        EXPECT_EQ(lengthOf(s), c.bytes);
        EXPECT_EQ(positionOf(s), c.bytes);
        EXPECT_EQ(YStreamWriteByte(s, 0xEE), c.next);
        if (c.next == -12) {
            EXPECT_TRUE(ytest::hasError(-12, L"Y_BUFFER_ENSURE_LENGTH_newLength is greater than YBuffer.MaxLength"));
        } else if (c.next == -7) {
            EXPECT_TRUE(ytest::hasError(-7, L"YBuffer is not growable"));
        }
    }
}

TEST(YMemoryStream, CreatorChecks)
{
    HYStream h = reinterpret_cast<HYStream>(1);
    EXPECT_Y_ERROR(YMemoryStreamCreateEx(100, 50, -1, &h), -10, L"capacity is greater than maxCapacity");
    EXPECT_EQ(h, nullptr);
    EXPECT_Y_ERROR(YMemoryStreamCreate(nullptr), -11, L"pHStream is NULL", L"pHStream");
    EXPECT_Y_ERROR(YMemoryStreamCreateOnBuffer(nullptr, 4, Y_TRUE, Y_FALSE, Y_FALSE, &h), -11, L"pBuffer is NULL",
                   L"pBuffer");
    // Arguments are checked in order: the handle pointer, then the grow callback, then the change
    // callback. Each call therefore supplies one more valid argument to reach the next check.
    EXPECT_Y_ERROR(YMemoryStreamCreateWithCallbacks(nullptr, nullptr, nullptr, nullptr), -11, L"pHStream is NULL",
                   L"pHStream");
    EXPECT_Y_ERROR(YMemoryStreamCreateWithCallbacks(nullptr, nullptr, nullptr, &h), -11,
                   L"pCanLengthGrowToProc is NULL", L"pCanLengthGrowToProc");
    EXPECT_Y_ERROR(YMemoryStreamCreateWithCallbacks(nullptr, [](YInt64, void*) -> YBool { return 1; }, nullptr, &h),
                   -11, L"pLengthChangedProc is NULL", L"pLengthChangedProc");

    Stream empty;
    ASSERT_EQ(YMemoryStreamCreateOnBuffer(nullptr, 0, Y_TRUE, Y_FALSE, Y_TRUE, &empty.h), 0);
    EXPECT_EQ(lengthOf(empty), 0);
}

TEST(YMemoryStream, WritePastMaximumIsRefusedWhole)
{
    Stream s;
    ASSERT_EQ(YMemoryStreamCreateWithMaxCapacity(16, 20, &s.h), 0);
    ASSERT_EQ(YStreamWrite(s, "0123456789", 10), 0);
    // 10 + 15 = 25 exceeds the maximum of 20. Ten of the new bytes would fit, yet none is written
    // and the position does not move.
    EXPECT_Y_ERROR(YStreamWrite(s, "abcdefghijklmno", 15), -12,
                   L"Y_BUFFER_ENSURE_LENGTH_newLength is greater than YBuffer.MaxLength");
    EXPECT_EQ(contentOf(s), "0123456789");
    EXPECT_EQ(positionOf(s), 10);

    // Lengths of 2^32 and more never reach the 32-bit buffer: no truncated size.
    for (YInt64 length : {YInt64{1} << 32, (YInt64{1} << 32) + 5, INT64_MAX}) {
        // Cut to 32 bits, 2^32 would become 0 and 2^32 + 5 would become 5, and either would
        // silently shorten the content.
        EXPECT_Y_ERROR(YStreamSetLength(s, length), -12, L"value is greater than YBuffer.MaxLength");
        EXPECT_EQ(lengthOf(s), 10);
    }
    Stream unlimited;
    ASSERT_EQ(YMemoryStreamCreate(&unlimited.h), 0);
    EXPECT_Y_ERROR(YStreamSetLength(unlimited, YInt64{1} << 32), -12, L"value is greater than YBuffer.MaxLength");
    EXPECT_EQ(capacityOf(unlimited), 16u);
}

TEST(YMemoryStream, SeekTable)
{
    // From the end, the new position is length minus offset: 10 - 3 = 7, 10 - (-5) = 15, and 10 -
    // 11 = -1 is refused. INT64_MAX from position 4 and INT64_MIN from the end overflow and give
    // -12, whereas INT64_MIN from position 4 gives a representable negative number and so -10.
    struct Case {
        YInt64 start, offset;
        YSeekOrigin origin;
        YResult result;
        // For refused rows this equals start, since a failed seek must not move the stream.
        YInt64 position; // afterwards
        const wchar_t* message;
        const wchar_t* param;
    } cases[] = {
        {0, 3, ysoEnd, 0, 7, nullptr, nullptr}, // counts back from the end
        {0, -5, ysoEnd, 0, 15, nullptr, nullptr},
        {0, 11, ysoEnd, -10, 0, L"Can not set stream position before the start of the stream", nullptr},
        {4, -1, ysoBegin, -10, 4, L"Can not set stream position before the start of the stream", nullptr},
        {4, 0, 3, -10, 4, L"origin is invalid", L"origin"},
        {4, 30, ysoBegin, 0, 30, nullptr, nullptr}, // beyond the end is accepted
        {4, -3, ysoCurrent, 0, 1, nullptr, nullptr},
        {4, INT64_MAX, ysoCurrent, -12, 4, L"offset is out of range", L"offset"},
        {4, INT64_MIN, ysoEnd, -12, 4, L"offset is out of range", L"offset"},
        {4, INT64_MIN, ysoCurrent, -10, 4, L"Can not set stream position before the start of the stream", nullptr},
    };
    Stream s;
    ASSERT_EQ(YMemoryStreamCreate(&s.h), 0);
    ASSERT_EQ(YStreamWrite(s, "0123456789", 10), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " from " << c.origin);
        ASSERT_EQ(YStreamSetPosition(s, c.start), 0);
        if (c.result < 0) EXPECT_Y_ERROR(YStreamSeek(s, c.offset, c.origin), c.result, c.message, c.param);
        else EXPECT_EQ(YStreamSeek(s, c.offset, c.origin), 0);
        EXPECT_EQ(positionOf(s), c.position);
    }
}

TEST(YMemoryStream, PositionBeyondTheEnd)
{
    Stream s;
    ASSERT_EQ(YMemoryStreamCreate(&s.h), 0);
    ASSERT_EQ(YStreamWrite(s, "0123456789", 10), 0);
    for (YInt64 position : {YInt64{20}, INT64_MAX}) {
        ASSERT_EQ(YStreamSetPosition(s, position), 0);
        YInt32 byte = 0;
        ASSERT_EQ(YStreamReadByte(s, &byte), 0);
        EXPECT_EQ(byte, -1);
        char buffer[4];
        YUInt32 countRead = 9;
        ASSERT_EQ(YStreamRead(s, buffer, 4, &countRead), 0);
        EXPECT_EQ(countRead, 0u);
        EXPECT_Y_ERROR(YStreamWriteByte(s, 1), -14, L"Can not write byte beyond the end of the memory stream");
        EXPECT_Y_ERROR(YStreamWrite(s, "ab", 2), -14, L"Can not write beyond the end of the memory stream");
        // The position is checked before the null pointer and the zero count matter, so even an
        // empty write is refused here.
        EXPECT_Y_ERROR(YStreamWrite(s, nullptr, 0), -14, L"Can not write beyond the end of the memory stream");
        EXPECT_EQ(lengthOf(s), 10);
    }
    ASSERT_EQ(YStreamSetPosition(s, 6), 0);
    char tail[8] = {};
    YUInt32 countRead = 0;
    ASSERT_EQ(YStreamRead(s, tail, 8, &countRead), 0);
    EXPECT_EQ(countRead, 4u);
    EXPECT_STREQ(tail, "6789");
}

TEST(YMemoryStream, GrowingTheLengthZeroesTheNewBytes)
{
    Stream s;
    ASSERT_EQ(YMemoryStreamCreate(&s.h), 0);
    ASSERT_EQ(YStreamWrite(s, "ABCDEFGH", 8), 0);
    ASSERT_EQ(YStreamSetLength(s, 2), 0);
    EXPECT_EQ(positionOf(s), 8); // the position stays
    // Eight bytes fit in the 16-byte block, so growing back needs no new memory and the stream
    // itself has to clear the bytes behind the first two.
    ASSERT_EQ(YStreamSetLength(s, 8), 0);
    EXPECT_EQ(contentOf(s), std::string("AB\0\0\0\0\0\0", 8)); // not the old "CDEFGH"
    ASSERT_EQ(YStreamSetLength(s, 300), 0);                   // fresh heap bytes too
    EXPECT_EQ(capacityOf(s), 300u);
    EXPECT_EQ(contentOf(s), std::string("AB") + std::string(298, '\0'));
}

TEST(YMemoryStream, WriteFromItsOwnBuffer)
{
    Stream s;
    ASSERT_EQ(YMemoryStreamCreate(&s.h), 0);
    // Sixteen bytes fill the starting capacity exactly, which forces the next write to enlarge the
    // block while its source still points into it.
    ASSERT_EQ(YStreamWrite(s, "0123456789abcdef", 16), 0);
    void* data = nullptr;
    ASSERT_EQ(YMemoryStreamGetBuffer(s, &data), 0);
    ASSERT_EQ(YStreamWrite(s, data, 16), 0); // grows, so the block moves under the source
    EXPECT_EQ(contentOf(s), "0123456789abcdef0123456789abcdef");

    // The byte count has to be fixed before copying starts, as the length grows from 32 to 64
    // during the call.
    ASSERT_EQ(YMemoryStreamWriteTo(s, s), 0); // the whole content appended to itself
    EXPECT_EQ(contentOf(s), "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");

    ASSERT_EQ(YMemoryStreamGetBuffer(s, &data), 0);
    ASSERT_EQ(YStreamSetPosition(s, 2), 0); // overlapping, inside the length
    // Bytes 0 to 3 go to places 2 to 5. A plain forward copy would read bytes it had just
    // overwritten and give 01010167, so the copy has to allow for overlap.
    ASSERT_EQ(YStreamWrite(s, data, 4), 0);
    EXPECT_EQ(contentOf(s).substr(0, 8), "01012367");
}

TEST(YMemoryStream, CallerBuffers)
{
    char bytes[11] = "0123456789";
    Stream readOnly;
    ASSERT_EQ(YMemoryStreamCreateFromBuffer(bytes, 10, &readOnly.h), 0);
    EXPECT_EQ(lengthOf(readOnly), 10);
    EXPECT_Y_ERROR(YStreamWrite(readOnly, "x", 1), -6, L"The specified stream does not support writing");
    void* data = nullptr;
    EXPECT_Y_ERROR(YMemoryStreamGetBuffer(readOnly, &data), -7, L"Memory stream buffer is not publically visible");
    YUInt32 length = 0;
    EXPECT_Y_ERROR(YMemoryStreamDetachBuffer(readOnly, &data, &length), -7, L"Memory stream does not own buffer");

    Stream writable;
    ASSERT_EQ(YMemoryStreamCreateFromWritableBuffer(bytes, 10, &writable.h), 0);
    ASSERT_EQ(YStreamSetPosition(writable, 8), 0);
    EXPECT_Y_ERROR(YStreamWrite(writable, "abcd", 4), -7, L"YBuffer is not growable");
    EXPECT_EQ(lengthOf(writable), 10);
    EXPECT_EQ(positionOf(writable), 8);
    EXPECT_STREQ(bytes, "0123456789");
    EXPECT_Y_ERROR(YMemoryStreamSetCapacity(writable, 32), -7, L"Memory stream does not own buffer");
    EXPECT_Y_ERROR(YMemoryStreamSetCapacity(writable, 10), -7, L"Memory stream does not own buffer"); // 10 is raised to 16
    EXPECT_Y_ERROR(YStreamSetLength(writable, 11), -7, L"Memory stream does not own buffer");
    // Shortening needs no ownership and leaves the capacity at 10, so the rewrite from position 0
    // can fill the caller's array in place.
    ASSERT_EQ(YStreamSetLength(writable, 0), 0);
    ASSERT_EQ(YStreamSetPosition(writable, 0), 0);
    ASSERT_EQ(YStreamWrite(writable, "abcdefghij", 10), 0); // fits without growing
    EXPECT_STREQ(bytes, "abcdefghij");
    EXPECT_EQ(capacityOf(writable), 10u);

    // An owned block below 16 bytes is enlarged to 16 when a write lengthens the content.
    void* block = nullptr;
    // The stream takes this block over and enlarges it later, so it comes from the library's own
    // allocator and the test does not free it.
    ASSERT_EQ(YMemAlloc(8, &block), 0);
    std::memcpy(block, "ABCDEFGH", 8);
    Stream owned;
    ASSERT_EQ(YMemoryStreamCreateOnBuffer(block, 8, Y_TRUE, Y_TRUE, Y_TRUE, &owned.h), 0);
    // 4 + 2 = 6 bytes would fit in the 8-byte block, so the step to 16 further down comes from the
    // content getting longer, not from lack of room.
    ASSERT_EQ(YStreamSetLength(owned, 4), 0);
    ASSERT_EQ(YStreamSeek(owned, 0, ysoEnd), 0);
    ASSERT_EQ(YStreamWrite(owned, "xy", 2), 0);
    EXPECT_EQ(capacityOf(owned), 16u);
    EXPECT_EQ(contentOf(owned), "ABCDxy");
}

TEST(YMemoryStream, EmbeddedStreamAsksAndTells)
{
    struct Callbacks {
        YBool answer = Y_FALSE;
        std::vector<YInt64> asked;
        int changed = 0;
    } callbacks;
    // Gets the whole new length, not the number of added bytes. Lambdas without captures convert
    // to plain function pointers, so their state arrives through the void pointer.
    auto canGrow = [](YInt64 newLength, void* p) -> YBool {
        auto* c = static_cast<Callbacks*>(p);
        c->asked.push_back(newLength);
        return c->answer;
    };
    auto changed = [](void* p) { ++static_cast<Callbacks*>(p)->changed; };
    Stream s;
    ASSERT_EQ(YMemoryStreamCreateWithCallbacks(&callbacks, canGrow, changed, &s.h), 0);
    EXPECT_Y_ERROR(YStreamWriteByte(s, 1), -6, L"Can not grow embedded memory stream beyond its length");
    EXPECT_EQ(lengthOf(s), 0);

    // Assigning in place keeps the address given to the stream and drops the request logged by the
    // refused write.
    callbacks = {Y_TRUE, {}, 0};
    ASSERT_EQ(YStreamWrite(s, "abc", 3), 0);
    EXPECT_EQ(callbacks.asked, std::vector<YInt64>{3});
    EXPECT_EQ(callbacks.changed, 1);
    ASSERT_EQ(YStreamSetPosition(s, 0), 0);
    ASSERT_EQ(YStreamWriteByte(s, 'X'), 0); // overwriting neither asks nor tells
    EXPECT_EQ(callbacks.asked.size(), 1u);
    EXPECT_EQ(callbacks.changed, 1);
    ASSERT_EQ(YStreamSetLength(s, 1), 0); // shrinking tells without asking
    EXPECT_EQ(callbacks.asked.size(), 1u);
    EXPECT_EQ(callbacks.changed, 2);

    // Closing succeeds but does not end a stream with callbacks: it still reports open and its
    // content can be read.
    ASSERT_EQ(YStreamClose(s), 0);
    YBool open = 0;
    ASSERT_EQ(YStreamIsOpen(s, &open), 0);
    EXPECT_EQ(open, 1);
    EXPECT_EQ(contentOf(s), "X");
}

TEST(YMemoryStream, DetachAndClosedStreams)
{
    Stream s;
    ASSERT_EQ(YMemoryStreamCreate(&s.h), 0);
    ASSERT_EQ(YStreamWrite(s, "hello", 5), 0);
    void* block = nullptr;
    YUInt32 length = 0;
    // Both pointers are checked before anything is given away, so the stream still holds its
    // content for the detach that follows.
    EXPECT_Y_ERROR(YMemoryStreamDetachBuffer(s, nullptr, &length), -11, L"ppBuffer is NULL", L"ppBuffer");
    EXPECT_Y_ERROR(YMemoryStreamDetachBuffer(s, &block, nullptr), -11, L"pBufferLength is NULL", L"pBufferLength");
    // Detaching passes the block to the caller, who frees it with YMemFree, and closes the stream.
    // The reported length is the content length, not the capacity.
    ASSERT_EQ(YMemoryStreamDetachBuffer(s, &block, &length), 0);
    ASSERT_EQ(length, 5u);
    EXPECT_EQ(std::memcmp(block, "hello", 5), 0);
    YMemFree(block);

    const wchar_t* closed = L"Can not perform the operation on a closed stream";
    EXPECT_Y_ERROR(YMemoryStreamDetachBuffer(s, &block, &length), -7, closed);
    YUInt32 capacity = 0;
    EXPECT_Y_ERROR(YMemoryStreamGetCapacity(s, &capacity), -7, closed);
    EXPECT_Y_ERROR(YMemoryStreamSetCapacity(s, 64), -7, closed);
    // The null stream would accept the data, so the error must come from the closed source.
    HYStream hNull = nullptr;
    ASSERT_EQ(YStreamGetNull(&hNull), 0);
    EXPECT_Y_ERROR(YMemoryStreamWriteTo(s, hNull), -7, closed);
    void* data = reinterpret_cast<void*>(1);
    ASSERT_EQ(YMemoryStreamGetBuffer(s, &data), 0); // works when closed; no data after a detach
    EXPECT_EQ(data, nullptr);

    // Closing keeps the content readable through the accessors that need no open stream.
    Stream kept;
    ASSERT_EQ(YMemoryStreamCreate(&kept.h), 0);
    ASSERT_EQ(YStreamWrite(kept, "abc", 3), 0);
    ASSERT_EQ(YStreamClose(kept), 0);
    char copy[3] = {};
    ASSERT_EQ(YMemoryStreamCopyToBuffer(kept, copy), 0);
    EXPECT_EQ(std::string(copy, 3), "abc");
    ASSERT_EQ(YMemoryStreamGetBuffer(kept, &data), 0);
    EXPECT_EQ(std::memcmp(data, "abc", 3), 0);
}

TEST(YMemoryStream, AccessorChecks)
{
    HYStream hNull = nullptr;
    ASSERT_EQ(YStreamGetNull(&hNull), 0);
    void* data = nullptr;
    EXPECT_Y_ERROR(YMemoryStreamGetBuffer(nullptr, &data), -11, L"hStream is NULL", L"hStream");
    // The null stream is a valid stream of another type, so it is the type check that refuses it.
    EXPECT_Y_ERROR(YMemoryStreamGetBuffer(hNull, &data), -10, L"hStream type is not the one that is expected",
                   L"hStream");
    Stream s;
    ASSERT_EQ(YMemoryStreamCreate(&s.h), 0);
    ASSERT_EQ(YStreamWrite(s, "0123456789abcdefXYZ", 19), 0);
    EXPECT_Y_ERROR(YMemoryStreamGetBuffer(s, nullptr), -11, L"ppBuffer is NULL", L"ppBuffer");
    EXPECT_Y_ERROR(YMemoryStreamGetCapacity(s, nullptr), -11, L"pValue is NULL", L"pValue");
    EXPECT_Y_ERROR(YMemoryStreamCopyToBuffer(s, nullptr), -11, L"pBuffer is NULL", L"pBuffer");
    EXPECT_Y_ERROR(YMemoryStreamWriteTo(s, nullptr), -11, L"hStream is NULL", L"hStream");
    EXPECT_Y_ERROR(YMemoryStreamSetCapacity(s, 18), -12, L"value is less than stream length");
    ASSERT_EQ(YMemoryStreamSetCapacity(s, 19), 0);
    EXPECT_EQ(capacityOf(s), 19u);
    EXPECT_EQ(contentOf(s), "0123456789abcdefXYZ");

    Stream empty;
    ASSERT_EQ(YMemoryStreamCreateWithCapacity(100, &empty.h), 0);
    EXPECT_EQ(capacityOf(empty), 100u);
    ASSERT_EQ(YMemoryStreamSetCapacity(empty, 3), 0);
    EXPECT_EQ(capacityOf(empty), 16u);
    ASSERT_EQ(YMemoryStreamCopyToBuffer(empty, nullptr), 0); // nothing to copy
}

} // namespace
