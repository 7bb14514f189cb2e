/*
 * Covers the string functions: conversion between wide text and UTF-8 or ANSI, copying,
 * duplicating, length and comparison. Most conversions and copies return the number of units
 * produced, without the terminator, or a negative error code. A null destination only asks for
 * that number, and the two helpers build on this: they measure, allocate and then convert. One
 * wide unit holds a whole code point here, so no surrogate pairs occur in valid text.
 */
#include "core/YStrings.h"

#include "core/YMemory.h"
#include "support/error_assertions.h"

#include <string>

namespace {

std::string toUtf8(const std::wstring& text)
{
    YResult length = YStringWToUtf8(text.c_str(), nullptr);
    // The helper returns a value, so the fatal ASSERT form, which needs a void function, can't be
    // used.
    EXPECT_GE(length, 0);
    // One element more than the length leaves room for the terminator. The filler makes the check
    // of the last element meaningful: for U+00E9 the length is 2, and the third byte must change
    // from # to zero.
    std::string out(static_cast<size_t>(length) + 1, '#');
    EXPECT_EQ(YStringWToUtf8(text.c_str(), out.data()), length);
    EXPECT_EQ(out.back(), '\0');
    out.pop_back();
    return out;
}

std::wstring fromUtf8(const std::string& text)
{
    // The length counts wide units here, so the two bytes C3 A9 measure 1.
    YResult length = YStringUtf8ToW(text.c_str(), nullptr);
    EXPECT_GE(length, 0);
    std::wstring out(static_cast<size_t>(length) + 1, L'#');
    EXPECT_EQ(YStringUtf8ToW(text.c_str(), out.data()), length);
    EXPECT_EQ(out.back(), L'\0');
    out.pop_back();
    return out;
}

TEST(YStrings, Utf8RoundTrips)
{
    const struct {
        std::wstring wide;
        std::string utf8;
    } cases[] = {
        {L"", ""},
        {L"abc", "abc"},
        {L"\u00E9", "\xC3\xA9"},
        {L"\u20AC1", "\xE2\x82\xAC" "1"},
        {L"\U0001F600x", "\xF0\x9F\x98\x80x"},
        {L"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        {L"a\u00E9\u4E2D\U00010348", "a\xC3\xA9\xE4\xB8\xAD\xF0\x90\x8D\x88"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toUtf8(c.wide), c.utf8);
        EXPECT_EQ(fromUtf8(c.utf8), c.wide);
    }
}

TEST(YStrings, IllFormedInputIsReplaced)
{
    // These cases run one way only, since a replacement character does not lead back to the
    // original bytes. A truncated but valid beginning such as E2 82 gives one replacement; in ED
    // A0 80 no two bytes begin a valid sequence, so each of the three is replaced by itself.
    const struct {
        std::string utf8;
        std::wstring wide;
    } decodes[] = {
        {"\xFF", L"\uFFFD"},
        {"a\x80" "b", L"a\uFFFDb"},
        {"\xC0\xAF", L"\uFFFD\uFFFD"},          // overlong
        {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"}, // encoded surrogate
        {"\xE2\x82", L"\uFFFD"},                 // truncated sequence
        {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
        {"\xE2\x82x", L"\uFFFDx"},
    };
    for (const auto& c : decodes) EXPECT_EQ(fromUtf8(c.utf8), c.wide);

    // A surrogate and a value above U+10FFFF have no UTF-8 form. Each becomes EF BF BD, the
    // encoding of U+FFFD, and the letter after them is kept.
    std::wstring unencodable = {static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000), L'a'};
    // The literal is split because a hexadecimal escape would otherwise take the letter a as
    // another digit.
    EXPECT_EQ(toUtf8(unencodable), "\xEF\xBF\xBD\xEF\xBF\xBD" "a");
}

TEST(YStrings, DuplicatingConversions)
{
    char* utf8 = nullptr;
    EXPECT_EQ(YStringWToUtf8Dup(L"\u00E9", &utf8), 2);
    EXPECT_STREQ(utf8, "\xC3\xA9");
    // The duplicate belongs to the caller and is released with YMemFree.
    YMemFree(utf8);
    // A non-null start value shows that a null source really stores null in the destination.
    YWChar* wide = reinterpret_cast<YWChar*>(1);
    EXPECT_EQ(YStringUtf8ToWDup(nullptr, &wide), 0);
    EXPECT_EQ(wide, nullptr);
    EXPECT_EQ(YStringAnsiToWDup("plain", &wide), 5);
    EXPECT_STREQ(wide, L"plain");
    YMemFree(wide);
    EXPECT_Y_ERROR(YStringWToAnsiDup(L"x", nullptr), -11, L"pDstString is NULL", L"pDstString");
}

TEST(YStrings, CopiesAndDuplicates)
{
    YWChar buffer[8];
    EXPECT_EQ(YStringCopyW(L"", buffer), 0);
    EXPECT_EQ(buffer[0], L'\0');
    EXPECT_EQ(YStringCopyW(L"abc", nullptr), 3);
    // A plain copy refuses a null source, whereas the duplicating functions accept it and return
    // 0.
    EXPECT_Y_ERROR(YStringCopyA(nullptr, nullptr), -11, L"srcString is NULL", L"srcString");

    YWChar* copy = reinterpret_cast<YWChar*>(1);
    EXPECT_EQ(YStringDuplicateW(nullptr, &copy), 0);
    EXPECT_EQ(copy, nullptr);
    EXPECT_Y_ERROR(YStringDuplicateW(L"a", nullptr), -11, L"pDstString is NULL", L"pDstString");
    EXPECT_EQ(YStringDuplicateW(L"abc", &copy), 3);
    EXPECT_STREQ(copy, L"abc");
    YMemFree(copy);

    YInt32 length = -1;
    // The length arrives through the pointer; the result only tells success.
    EXPECT_EQ(YStringGetLengthA("four", &length), 0);
    EXPECT_EQ(length, 4);
    EXPECT_Y_ERROR(YStringGetLengthW(L"x", nullptr), -11, L"pLength is NULL", L"pLength");

    char chars[4] = {};
    // The array was zeroed, so the comparison as a string does not rely on the copy writing a
    // terminator.
    EXPECT_EQ(YCharsCopyA("xyz", chars, 2), 2);
    EXPECT_STREQ(chars, "xy");
    EXPECT_EQ(YCharsCopyA(nullptr, nullptr, 0), 0);
    EXPECT_Y_ERROR(YCharsCopyW(nullptr, nullptr, 3), -11, L"arSrcBuf is NULL", L"arSrcBuf");
    EXPECT_EQ(YCharCopyA('q', 1, chars), 1);
    EXPECT_EQ(chars[0], 'q');
    // Zero is an error for a single character, although the counted copy above accepts it.
    EXPECT_Y_ERROR(YCharCopyA('q', 0, chars), -12, L"srcValueLength is zero");
    YWChar one = 0;
    EXPECT_EQ(YCharCopyW(L'z', &one), 0);
    EXPECT_EQ(one, L'z');
}

TEST(YStrings, Comparisons)
{
    const struct {
        const wchar_t* a;
        const wchar_t* b;
        // Type 0 places a after B, as their codes 97 and 66 do; type 1 ignores case and places it
        // before. Type 4 returns the difference of the codes, 97 - 66 = 31 or 195 - 65 = 130.
        YInt32 type;
        int expectedSign; // for type 4 the exact difference
    } wide[] = {
        {L"a", L"B", 0, 1},
        {L"a", L"B", 1, -1},
        {L"a", L"B", 4, 31},
        {L"\u00C3", L"A", 4, 130},
        {L"same", L"same", 0, 0},
        {L"same", L"same", 1, 0},
        {L"same", L"same", 4, 0},
        {L"ABC", L"abc", 1, 0},
        {L"ab", L"abc", 0, -1},
    };
    for (const auto& c : wide) {
        YInt32 result = 99;
        ASSERT_EQ(YStringCompareW(c.a, c.b, c.type, &result), 0);
        // Except for type 4 only the sign counts, so the result is reduced to -1, 0 or 1 before it
        // is compared.
        if (c.type == 4) EXPECT_EQ(result, c.expectedSign);
        else EXPECT_EQ((result > 0) - (result < 0), c.expectedSign) << c.type;
    }
    YInt32 result = 0;
    // As a signed byte C3 is -61, and -61 - 65 is negative. Type 0 orders the same pair the other
    // way round, as the unsigned values 195 and 65 would.
    ASSERT_EQ(YStringCompareA("\xC3", "A", 4, &result), 0);
    EXPECT_LT(result, 0); // narrow units are signed
    ASSERT_EQ(YStringCompareA("\xC3", "A", 0, &result), 0);
    EXPECT_EQ(result, 1);

    EXPECT_Y_ERROR(YStringCompareW(nullptr, L"", 0, &result), -11, L"string1 is NULL", L"string1");
    EXPECT_Y_ERROR(YStringCompareW(L"", nullptr, 0, &result), -11, L"string2 is NULL", L"string2");
    // Type 9 is invalid as well, but the null pointer is reported first.
    EXPECT_Y_ERROR(YStringCompareW(L"", L"", 9, nullptr), -11, L"pResult is NULL", L"pResult");
    // Type 2 is recognised but not implemented, which has its own code, distinct from that of an
    // unknown type.
    EXPECT_Y_ERROR(YStringCompareW(L"", L"", 2, &result), -5,
                   L"String comparison with specified comparisonType is not implemented");
    EXPECT_Y_ERROR(YStringCompareA("", "", 9, &result), -10, L"comparisonType is invalid", L"comparisonType");
}

TEST(YStrings, CoreConversionChecks)
{
    char out[16] = "untouched";
    // With a length of zero nothing is written, not even a terminator.
    EXPECT_EQ(YWCharsToAChars(Y_TRUE, L"abc", 0, out, 16, Y_TRUE), 0);
    EXPECT_STREQ(out, "untouched");
    EXPECT_Y_ERROR(YWCharsToAChars(Y_TRUE, L"abc", -2, out, 16, Y_TRUE), -12, L"wCharsLength is out of range",
                   L"wCharsLength");
    EXPECT_Y_ERROR(YWCharsToAChars(Y_TRUE, nullptr, 3, out, 16, Y_TRUE), -11, L"arWChars is NULL", L"arWChars");
    EXPECT_Y_ERROR(YACharsToWChars(Y_TRUE, "abc", 3, nullptr, 3, Y_TRUE), -11, L"arWChars is NULL", L"arWChars");
    // This length is out of range too, as the call with a real buffer shows, so the pointer is
    // checked before the length.
    EXPECT_Y_ERROR(YACharsToWChars(Y_TRUE, "abc", 3, nullptr, 0x40000000, Y_TRUE), -11, L"arWChars is NULL",
                   L"arWChars");
    YWChar wide[4];
    EXPECT_Y_ERROR(YACharsToWChars(Y_TRUE, "abc", 3, wide, 0x40000000, Y_TRUE), -12, L"wCharsLength is out of range",
                   L"wCharsLength");
    // Earlier checks leave an error recorded. Only after clearing it does a null record prove that
    // the last argument, Y_FALSE, suppressed the report.
    YErrorClear();
    EXPECT_EQ(YWCharsToAChars(Y_TRUE, L"abc", -2, out, 16, Y_FALSE), -1);
    EXPECT_EQ(YErrorGetLast(), nullptr);

    // A destination too small fails as the system conversion does.
    EXPECT_EQ(YWCharsToAChars(Y_TRUE, L"\u00E9\u00E9", 2, out, 3, Y_TRUE), -10);
    EXPECT_EQ(ytest::lastExternalCall(), L"WideCharToMultiByte");
    EXPECT_EQ(YACharsToWChars(Y_TRUE, "abcd", 4, wide, 3, Y_TRUE), -10);
    EXPECT_EQ(ytest::lastExternalCall(), L"MultiByteToWideChar");

    EXPECT_EQ(YCharsWToUtf8(L"ab", out, -1), 2); // terminator written, not counted
    EXPECT_EQ(out[2], '\0');
    EXPECT_EQ(YCharsUtf8ToW("xyz", wide, 2), 2);
    EXPECT_EQ(wide[0], L'x');
}

TEST(YStrings, OneCharacter)
{
    char bytes[8];
    // The null destination asks for the size alone: two bytes for U+00E9.
    EXPECT_EQ(YCharWToUtf8(L'\u00E9', nullptr), 2);
    EXPECT_EQ(YCharWToUtf8(L'\u20AC', bytes), 3);
    EXPECT_EQ(YCharWToAnsi(L'a', bytes), 1);
    EXPECT_EQ(bytes[0], 'a');
    YWChar wide = 0;
    EXPECT_EQ(YCharUtf8ToW("a", 1, &wide), 1);
    EXPECT_EQ(wide, L'a');
    EXPECT_EQ(YCharAnsiToW("b", 1, &wide), 1);
    EXPECT_EQ(wide, L'b');
    EXPECT_Y_ERROR(YCharUtf8ToW("a", 0, &wide), -12, L"srcValueLength is zero");
    EXPECT_Y_ERROR(YCharUtf8ToW(nullptr, 1, &wide), -11, L"arAChars is NULL", L"arAChars");
    EXPECT_Y_ERROR(YCharUtf8ToW("a", 1, nullptr), -11, L"arWChars is NULL", L"arWChars");
}

} // namespace
