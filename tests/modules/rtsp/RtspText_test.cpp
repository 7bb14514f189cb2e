// Text helpers: header values, case-insensitive search, SDP line splitting.
#include "modules/rtsp/RtspText.h"

#include <gtest/gtest.h>

#include <string>

TEST(HeaderGetValue, FindsNamesInAnyCaseAndCutsAtCarriageReturn)
{
    const char* response = "RTSP/1.0 200 OK\r\nsession: 12345678;timeout=60\r\nCONTENT-BASE: rtsp://h/x/\r\n\r\n";
    char value[128];
    EXPECT_EQ(HeaderGetValue(response, "Session: ", sizeof value, value), 19);
    EXPECT_STREQ(value, "12345678;timeout=60");
    EXPECT_EQ(HeaderGetValue(response, "Content-Base: ", sizeof value, value), 11);
    EXPECT_STREQ(value, "rtsp://h/x/");
    EXPECT_EQ(HeaderGetValue(response, "Content-length: ", sizeof value, value), -1);
    EXPECT_EQ(HeaderGetValue(nullptr, "Session: ", sizeof value, value), -100);
    EXPECT_EQ(HeaderGetValue(response, "Session: ", sizeof value, nullptr), -100);
}

TEST(HeaderGetValue, CopiesAtMostCapacityLessOne)
{
    char value[5];
    EXPECT_EQ(HeaderGetValue("Session: 123456789\r\n", "Session: ", sizeof value, value), 4);
    EXPECT_STREQ(value, "1234");
}

TEST(StrStrNoCase, MatchesIgnoringCase)
{
    const char* text = "abc Content-Length: 5";
    EXPECT_EQ(StrStrNoCase(text, "content-length"), text + 4);
    EXPECT_EQ(StrStrNoCase(text, "missing"), nullptr);
    EXPECT_EQ(StrStrNoCase(nullptr, "x"), nullptr);
}

TEST(SplitLines, CutsTypeAndValueAndFindsTheNextLine)
{
    std::string text = "m=video 0 RTP/AVP 96\r\na=x\r\nlast";
    char type = 0;
    char* value = nullptr;
    char* next = SplitLines(text.data(), &type, &value);
    EXPECT_EQ(type, 'm');
    EXPECT_STREQ(value, "video 0 RTP/AVP 96");
    ASSERT_NE(next, nullptr);
    EXPECT_STREQ(next, "a=x\r\nlast");
    next = SplitLines(next, nullptr, nullptr);
    ASSERT_NE(next, nullptr);
    EXPECT_STREQ(next, "last");
    EXPECT_EQ(SplitLines(next, &type, &value), nullptr); // no CR LF follows
}
