#include "images/YImages.h"

#include "core/YErrors.h"

#include <gtest/gtest.h>

namespace {

TEST(YImagesInfo, Record)
{
    YLibraryInfoW wide{};
    wide.reserved = 7;
    ASSERT_EQ(YImagesGetInfoW(&wide), 0);
    EXPECT_STREQ(wide.title, L"Yarvelle Images 2.6");
    EXPECT_STREQ(wide.product, L"Yarvelle Images");
    EXPECT_STREQ(wide.company, L"Yarvelle");
    EXPECT_NE(wide.notice[0], L'\0');
    EXPECT_EQ(wide.versionMajor, 2);
    EXPECT_EQ(wide.versionMinor, 6);
    EXPECT_EQ(wide.versionBuild, 1);
    EXPECT_EQ(wide.versionRevision, 2);
    EXPECT_EQ(wide.reserved, 0);

    YLibraryInfoA narrow{};
    ASSERT_EQ(YImagesGetInfoA(&narrow), 0);
    EXPECT_STREQ(narrow.title, "Yarvelle Images 2.6");
    EXPECT_EQ(YImagesGetInfoA(nullptr), Y_ERROR_ARGUMENT_NULL);
}

} // namespace
