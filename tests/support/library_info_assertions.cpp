#include "support/library_info_assertions.h"

#include "core/YCheck.h"
#include "core/YStrings.h"
#include "support/error_assertions.h"

#include <string>

namespace ytest {
namespace {

std::string utf8(const wchar_t* text)
{
    std::string out(static_cast<size_t>(YStringWToUtf8(text, nullptr)) + 1, '\0');
    YStringWToUtf8(text, out.data());
    out.pop_back();
    return out;
}

template <typename Record>
void expectVersion(const Record& info, const ExpectedLibraryInfo& expected)
{
    EXPECT_EQ(info.versionMajor, expected.versionMajor);
    EXPECT_EQ(info.versionMinor, expected.versionMinor);
    EXPECT_EQ(info.versionBuild, expected.versionBuild);
    EXPECT_EQ(info.versionRevision, expected.versionRevision);
    EXPECT_EQ(info.reserved, 0);
}

} // namespace

void expectLibraryInfo(YResult (*getInfoW)(YLibraryInfoW*), YResult (*getInfoA)(YLibraryInfoA*),
                       const ExpectedLibraryInfo& expected)
{
    y::raiseNull(L"earlier failure");
    YLibraryInfoW wide{};
    wide.reserved = 7;
    ASSERT_EQ(getInfoW(&wide), 0);
    EXPECT_EQ(YErrorGetLast(), nullptr);
    EXPECT_STREQ(wide.title, expected.title);
    EXPECT_STREQ(wide.product, expected.product);
    EXPECT_STREQ(wide.company, L"Yarvelle");
    EXPECT_NE(wide.notice[0], L'\0');
    expectVersion(wide, expected);

    YLibraryInfoA narrow{};
    narrow.reserved = 7;
    ASSERT_EQ(getInfoA(&narrow), 0);
    EXPECT_EQ(narrow.title, utf8(expected.title));
    EXPECT_EQ(narrow.product, utf8(expected.product));
    EXPECT_STREQ(narrow.company, "Yarvelle");
    EXPECT_EQ(narrow.notice, utf8(wide.notice));
    expectVersion(narrow, expected);

    EXPECT_Y_ERROR(getInfoW(nullptr), -11, L"pInfo is NULL", L"pInfo");
    EXPECT_Y_ERROR(getInfoA(nullptr), -11, L"pInfo is NULL", L"pInfo");
}

} // namespace ytest
