/*
 * Checks how ids are resolved in a type's descriptor tree and how stored strings are replaced,
 * read and freed. Each test creates one object of the fixture type, calls the engine with
 * parameter ids and also looks into the TestSettings struct behind the object, so the reported and
 * the stored state are both tested. The string tests hand stored pointers back to the setter,
 * which works only if the new text is copied before the old one is released.
 */
#include "core/YParameters.h"

#include "ParameterFixture.h"
#include "support/error_assertions.h"

#include <cstdint>
#include <string>

using fixture::id;
using fixture::settingsOf;

namespace {

const YParameterDescriptor* rootOf(HYType type) { return type->parameterBlock->root; }

std::wstring readText(HYObject object, YUInt16 number) { return fixture::readText<wchar_t>(object, id(number)); }

} // namespace

TEST(YParameterEngine, SearchIsDepthFirstAndGivesTheEnclosingData)
{
    HYObject object = fixture::create(TestSettingsTypeDescriptor());
    TestSettings* s = settingsOf(object);
    const YParameterDescriptor* found = nullptr;
    void* enclosing = nullptr;
    // 150 is both a member of the nested group and a later member of the root.
    ASSERT_TRUE(YParameterFind(rootOf(object->type), s, 150, &found, &enclosing));
    EXPECT_STREQ(found->name, L"Hidden");
    // Id 150 sits two levels down, so the data handed back is the limits struct that holds it, not
    // s, where the search started.
    EXPECT_EQ(enclosing, &s->group.limits);
    ASSERT_TRUE(YParameterFind(rootOf(object->type), s, 0, &found, &enclosing));
    EXPECT_EQ(found, rootOf(object->type));
    EXPECT_EQ(enclosing, s);
    ASSERT_TRUE(YParameterFind(rootOf(object->type), nullptr, 203, &found, &enclosing));
    EXPECT_STREQ(found->name, L"Count");
    EXPECT_EQ(enclosing, nullptr); // no object: no data anywhere in the tree
    // A miss also clears found, which still held Count from the search before.
    EXPECT_FALSE(YParameterFind(rootOf(object->type), s, 999, &found, &enclosing));
    EXPECT_EQ(found, nullptr);
    EXPECT_FALSE(YParameterFind(nullptr, s, 0, &found, &enclosing));
    EXPECT_Y_ERROR(YParameterGetW(nullptr, s, id(1), s), -11, L"pRootParameter is NULL", L"pRootParameter");
    YObjectFree(object);
}

// Sets that replace, empty and re-use stored strings; the sanitizers check the memory.
TEST(YParameterEngine, StringsAreOwnedCopies)
{
    HYObject object = fixture::create(TestSettingsTypeDescriptor());
    TestSettings* s = settingsOf(object);
    EXPECT_EQ(readText(object, 120), L""); // never set

    std::wstring expected;
    for (int round = 0; round < 50; ++round) {
        // Lengths jump between 0 and 22, so a new text is sometimes longer and sometimes shorter
        // than the one it replaces. The last round, 49, gives 343 % 23 = 21 characters of 'x'.
        expected = std::wstring(static_cast<size_t>(round * 7 % 23), static_cast<wchar_t>(L'a' + round % 26));
        ASSERT_EQ(YObjectSetParameterW(object, id(121), expected.c_str()), 0);
        EXPECT_NE(s->password, expected.c_str());
    }
    EXPECT_EQ(readText(object, 121), expected);

    ASSERT_EQ(YObjectSetParameterW(object, id(120), L"password123"), 0);
    // The word password has 8 characters, so the argument points at 123 within the very buffer
    // this call replaces.
    ASSERT_EQ(YObjectSetParameterW(object, id(120), s->text + 8), 0); // a value inside the stored one
    EXPECT_EQ(readText(object, 120), L"123");
    ASSERT_EQ(YObjectSetParameterW(object, id(120), s->text), 0); // the stored value itself
    EXPECT_EQ(readText(object, 120), L"123");
    ASSERT_EQ(YObjectSetParameterW(object, id(120), nullptr), 0); // NULL stores the empty text
    ASSERT_NE(s->text, nullptr);
    EXPECT_EQ(YObjectGetParameterW(object, id(120), nullptr), 0);

    ASSERT_EQ(YObjectSetParameterW(object, id(212), L"in a nested group"), 0);
    EXPECT_EQ(readText(object, 212), L"in a nested group");
    EXPECT_EQ(readText(object, 132), L"Dummy"); // static, read-only
    YObjectFree(object); // frees every per-object string
}

TEST(YParameterEngine, StringArrays)
{
    HYObject object = fixture::create(TestSettingsTypeDescriptor());
    const YWChar* const names[3] = {L"one", nullptr, L"three"};
    ASSERT_EQ(YObjectSetParameterW(object, id(122), names), 0);
    // The last entry is the pointer already stored for that slot; releasing the old array first
    // would destroy an input.
    const YWChar* const renamed[3] = {L"uno", L"dos", settingsOf(object)->names[2]};
    ASSERT_EQ(YObjectSetParameterW(object, id(122), renamed), 0);

    YWChar first[8] = {}, third[8] = {};
    YWChar* buffers[3] = {first, nullptr, third};
    EXPECT_EQ(YObjectGetParameterW(object, id(122), buffers), 0);
    EXPECT_STREQ(first, L"uno");
    EXPECT_EQ(reinterpret_cast<intptr_t>(buffers[1]), 3); // a NULL entry receives the length
    EXPECT_STREQ(third, L"three");
    EXPECT_Y_ERROR(YObjectGetParameterW(object, id(122), nullptr), -11, L"pValue is NULL", L"pValue");
    YInt32 length = 0;
    EXPECT_EQ(YObjectGetParameterW(object, id(122, ypcArrayLength), &length), 0);
    EXPECT_EQ(length, 3);
    YObjectFree(object);
}
