#include "platform/bstr.h"

#include <gtest/gtest.h>

#include <string>

TEST(ScanBStr, AllocatesCountedText)
{
    const struct {
        const char* name;
        const wchar_t* text;
        uint32_t length; // UINT32_MAX: ScanBStrAlloc of text
        std::wstring expected;
    } cases[] = {
        {"text", L"Dev-1", UINT32_MAX, L"Dev-1"},
        {"empty text", L"", UINT32_MAX, L""},
        {"counted", L"abcdef", 3, L"abc"},
        {"counted with a zero inside", L"a\0b", 3, std::wstring(L"a\0b", 3)},
        {"zeroed", nullptr, 4, std::wstring(4, L'\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScanBStr text = c.length == UINT32_MAX ? ScanBStrAlloc(c.text) : ScanBStrAllocLen(c.text, c.length);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(ScanBStrLen(text), c.expected.size());
        EXPECT_EQ(std::wstring(text, ScanBStrLen(text)), c.expected);
        EXPECT_EQ(text[ScanBStrLen(text)], L'\0');
        ScanBStrFree(text);
    }
    EXPECT_EQ(ScanBStrAlloc(nullptr), nullptr);
    EXPECT_EQ(ScanBStrLen(nullptr), 0u);
    ScanBStrFree(nullptr);
}
