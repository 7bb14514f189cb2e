/*
 * Runs the narrow-character calls against objects that store their strings as wide text. Text goes
 * in as UTF-8, is checked as wide characters in TestSettings and comes out as UTF-8 again, so each
 * direction of the conversion is tested by itself. Lengths on this side are bytes, which differ
 * from the stored length once a character lies outside ASCII.
 */
#include "core/YParameters.h"

#include "ParameterFixture.h"
#include "support/error_assertions.h"

#include <cstdint>
#include <string>

using fixture::id;
using fixture::settingsOf;

std::string readUtf8(HYObject object, YParameterId parameterId) { return fixture::readText<char>(object, parameterId); }

TEST(YParameterNarrow, TextsAreUtf8)
{
    HYObject object = fixture::create(TestSettingsTypeDescriptor());
    TestSettings* s = settingsOf(object);
    EXPECT_EQ(readUtf8(object, id(106, ypcName)), "Int32");
    EXPECT_EQ(readUtf8(object, id(202, ypcStdValueName, 1)), "Medium");
    EXPECT_EQ(readUtf8(object, id(120)), ""); // never set

    // The literal is split before the e because a hex escape would take that e in as another hex
    // digit.
    ASSERT_EQ(YObjectSetParameterA(object, id(120), "Gr\xC3\xBC\xC3\x9F" "e"), 0);
    EXPECT_STREQ(s->text, L"Gr\u00FC\u00DFe");
    // Five characters are stored, but the third and fourth need two bytes each: 1 + 1 + 2 + 2 + 1
    // = 7.
    EXPECT_EQ(YObjectGetParameterA(object, id(120), nullptr), 7); // UTF-8 bytes
    EXPECT_EQ(readUtf8(object, id(120)), "Gr\xC3\xBC\xC3\x9F" "e");
    ASSERT_EQ(YObjectSetParameterA(object, id(120), nullptr), 0);
    EXPECT_STREQ(s->text, L"");

    EXPECT_Y_ERROR(YObjectSetParameterA(object, id(132), "x"), -101, L"Attempted to set read-only parameter");
    EXPECT_Y_ERROR(YObjectGetParameterA(object, id(999), nullptr), -100, L"Parameter with the specified id not found");
    // Id 0 addresses the root, which answers no name request.
    EXPECT_Y_ERROR(YObjectGetParameterA(object, id(0, ypcName), nullptr), -100,
                   L"Parameter code not supported for the specified parameter");
    EXPECT_Y_ERROR(YObjectSetParameterA(object, id(120, ypcName), "x"), -100, L"Parameter code or index is not zero");

    YInt32 minimum = 0; // numbers pass through unchanged
    EXPECT_EQ(YObjectGetParameterA(object, id(106, ypcMinValue), &minimum), 0);
    EXPECT_EQ(minimum, 1);
    YObjectFree(object);
}

TEST(YParameterNarrow, StringArrays)
{
    HYObject object = fixture::create(TestSettingsTypeDescriptor());
    TestSettings* s = settingsOf(object);
    const char* const names[3] = {"eins", nullptr, "dr\xC3\xA9i"};
    ASSERT_EQ(YObjectSetParameterA(object, id(122), names), 0);
    EXPECT_STREQ(s->names[0], L"eins");
    EXPECT_STREQ(s->names[1], L"");
    EXPECT_STREQ(s->names[2], L"dr\u00E9i");

    char first[8] = {}, third[8] = {};
    char* buffers[3] = {first, nullptr, third};
    EXPECT_EQ(YObjectGetParameterA(object, id(122), buffers), 0);
    EXPECT_STREQ(first, "eins");
    EXPECT_EQ(reinterpret_cast<intptr_t>(buffers[1]), 0); // a NULL entry receives the UTF-8 length
    EXPECT_STREQ(third, "dr\xC3\xA9i");
    // With NULL in each entry the call is a pure length query. The third text is d, r, two bytes
    // and i, hence 5.
    char* lengths[3] = {};
    EXPECT_EQ(YObjectGetParameterA(object, id(122), lengths), 0);
    EXPECT_EQ(reinterpret_cast<intptr_t>(lengths[2]), 5);
    EXPECT_Y_ERROR(YObjectGetParameterA(object, id(122), nullptr), -11, L"pValue is NULL", L"pValue");
    YObjectFree(object);
}

TEST(YParameterNarrow, Characters)
{
    HYObject object = fixture::create(TestSettingsTypeDescriptor());
    TestSettings* s = settingsOf(object);
    ASSERT_EQ(YObjectSetParameterA(object, id(110), "Q"), 0);
    EXPECT_EQ(s->letter, L'Q');
    const YWChar eAcute = L'\u00E9';
    ASSERT_EQ(YObjectSetParameterW(object, id(110), &eAcute), 0);
    // One stored unit comes back as two bytes, so a buffer for a single character must hold more
    // than one.
    char bytes[4] = {};
    EXPECT_EQ(YObjectGetParameterA(object, id(110), bytes), 0);
    EXPECT_STREQ(bytes, "\xC3\xA9");

    ASSERT_EQ(YObjectSetParameterA(object, id(124), "xyz"), 0);
    EXPECT_EQ(std::wstring(s->code, 3), L"xyz");
    ASSERT_EQ(YObjectSetParameterA(object, id(124), "\xC3\xA9!"), 0); // fewer units than bytes: the rest is 0
    // The explicit length keeps the final NUL in the comparison; a plain literal would end before
    // it.
    EXPECT_EQ(std::wstring(s->code, 3), std::wstring(L"\u00E9!\0", 3));
    char code[8] = {};
    EXPECT_EQ(YObjectGetParameterA(object, id(124), code), 0);
    // Counting the zero unit, the three units make 2 + 1 + 1 = 4 bytes.
    EXPECT_EQ(std::string(code, 4), std::string("\xC3\xA9!\0", 4));
    EXPECT_Y_ERROR(YObjectGetParameterA(object, id(110), nullptr), -11, L"pValue is NULL", L"pValue");
    YObjectFree(object);
}
