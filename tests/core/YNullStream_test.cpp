/*
 * Checks the shared null stream: reads find nothing, writes and seeks succeed without effect, and
 * closing or freeing it changes nothing. The state queries come after the close and the free on
 * purpose, to show that the stream survives both.
 */
#include "core/YStream.h"

#include "support/error_assertions.h"

namespace {

TEST(YNullStream, EndlessSinkThatNeverCloses)
{
    HYStream hNull = nullptr;
    EXPECT_Y_ERROR(YStreamGetNull(nullptr), -11, L"pValue is NULL", L"pValue");
    ASSERT_EQ(YStreamGetNull(&hNull), 0);
    ASSERT_NE(hNull, nullptr);

    YInt32 byte = 0;
    ASSERT_EQ(YStreamReadByte(hNull, &byte), 0);
    EXPECT_EQ(byte, -1);
    YByte buffer[100];
    std::fill(std::begin(buffer), std::end(buffer), 0xAB);
    YUInt32 countRead = 7;
    ASSERT_EQ(YStreamRead(hNull, buffer, 100, &countRead), 0);
    EXPECT_EQ(countRead, 0u);
    EXPECT_EQ(buffer[0], 0xAB); // untouched
    EXPECT_EQ(YStreamWrite(hNull, buffer, 100), 0);
    EXPECT_EQ(YStreamWriteByte(hNull, 1), 0);
    EXPECT_EQ(YStreamSeek(hNull, 5, 7), 0); // any origin
    EXPECT_EQ(YStreamSetLength(hNull, 10), 0);
    EXPECT_EQ(YStreamSetPosition(hNull, 0), 0);
    EXPECT_EQ(YStreamFlush(hNull), 0);
    // The start values of 9 show that zeros are really stored, although 100 bytes were written and
    // a length of 10 was set before.
    YInt64 length = 9, position = 9;
    ASSERT_EQ(YStreamGetLength(hNull, &length), 0);
    ASSERT_EQ(YStreamGetPosition(hNull, &position), 0);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(position, 0);

    ASSERT_EQ(YStreamClose(hNull), 0);
    YObjectFree(hNull); // its own owner: ignored
    YBool value = 0;
    // The four queries share one signature, so one loop can call them through function pointers.
    for (auto query : {YStreamIsOpen, YStreamCanRead, YStreamCanWrite, YStreamCanSeek}) {
        value = 0;
        ASSERT_EQ(query(hNull, &value), 0);
        EXPECT_EQ(value, 1);
    }
    HYObject owner = nullptr;
    ASSERT_EQ(YObjectGetOwner(hNull, &owner), 0);
    EXPECT_EQ(owner, hNull);
}

} // namespace
