#include "biometrics/templates/YTemplates.h"

#include "core/YCheck.h"
#include "support/error_assertions.h"

namespace {

TEST(YTemplates, LibraryInformation)
{
    y::raiseNull(L"earlier failure");
    YLibraryInfoW wide;
    ASSERT_EQ(YTemplatesGetInfoW(&wide), 0);
    EXPECT_EQ(YErrorGetLast(), nullptr);
    EXPECT_STREQ(wide.title, L"Yarvelle Biometric Templates 3.1");
    EXPECT_STREQ(wide.product, L"Yarvelle Biometrics");
    EXPECT_STREQ(wide.company, L"Yarvelle");
    EXPECT_GT(wcslen(wide.notice), 0u);
    EXPECT_EQ(wide.versionMajor, 3);
    EXPECT_EQ(wide.versionMinor, 1);
    EXPECT_EQ(wide.versionBuild, 1);
    EXPECT_EQ(wide.versionRevision, 0);
    EXPECT_EQ(wide.reserved, 0);

    YLibraryInfoA narrow;
    ASSERT_EQ(YTemplatesGetInfoA(&narrow), 0);
    EXPECT_STREQ(narrow.title, "Yarvelle Biometric Templates 3.1");
    EXPECT_STREQ(narrow.product, "Yarvelle Biometrics");
    EXPECT_EQ(narrow.versionMajor, 3);
    EXPECT_EQ(narrow.reserved, 0);
}

} // namespace
