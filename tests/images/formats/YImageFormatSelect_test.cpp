/*
 * Checks that an image format is picked from the ending of a file name and a set of direction
 * flags. Each name in the table goes through both the wide and the narrow entry point, which must
 * agree. The handle that comes back is turned into its registry position, so expected results can
 * be written as small constants instead of handles.
 */
#include "images/formats/YImageFormat.h"

#include "support/error_assertions.h"

#include <string>

namespace {

// The registry index of a selected format, or -1 for none.
YInt32 indexOf(HYImageFormat selected)
{
    for (YInt32 i = 0; i < 7; ++i) {
        HYImageFormat format = nullptr;
        EXPECT_EQ(YImageFormatGetFormat(i, &format), 0);
        if (format == selected) return i;
    }
    return -1;
}

// The order has to match the registry, because indexOf returns positions there; none equals its
// -1.
enum { bmp, tiff, jpeg, png, wsq, ihead, jpeg2000, none = -1 };

TEST(YImageFormatSelect, ChoosesByTheEndOfTheNameInAnyLetterCase)
{
    // The dot is part of the match: ".bmp" is enough, "bmp" is not. Flags 3 needs both directions,
    // so a.tif is found with 1 but not with 3.
    const struct {
        const wchar_t* name;
        YInt32 flags;
        YInt32 expected;
    } cases[] = {
        {L"photo.JPG", 1, jpeg},
        {L"scan.tiff", 1, tiff},
        {L"finger.PCT", 1, ihead},
        {L"x.jpl", 1, jpeg},
        {L"x.JpEg", 3, jpeg},
        {L".bmp", 1, bmp},
        {L"a.DIB", 2, bmp},
        {L"/dir.png/face.png", 3, png},
        {L"print.wsq", 2, wsq},
        {L"iris.jp2", 3, jpeg2000},
        {L"x.gif", 1, none},
        {L"bmp", 1, none},
        {L"photo.jpeg.", 1, none},
        {L"", 3, none},
        {L"a.tif", 1, tiff},
        {L"a.tif", 2, none}, // TIFF cannot write
        {L"a.tif", 3, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.name, c.name + std::wcslen(c.name)) << " flags " << c.flags);
        HYImageFormat format = reinterpret_cast<HYImageFormat>(1);
        ASSERT_EQ(YImageFormatSelectW(c.name, c.flags, &format), 0);
        EXPECT_EQ(indexOf(format), c.expected);
        // Converts one wchar_t to one char, which is right only for the ASCII names of this table.
        std::string narrowName(c.name, c.name + std::wcslen(c.name));
        // Reset so that the handle left by the wide call can't satisfy the narrow check.
        format = reinterpret_cast<HYImageFormat>(1);
        ASSERT_EQ(YImageFormatSelectA(narrowName.c_str(), c.flags, &format), 0);
        EXPECT_EQ(indexOf(format), c.expected);
    }
}

TEST(YImageFormatSelect, NarrowNamesAreUtf8)
{
    HYImageFormat format = nullptr;
    // C3 A9 is the UTF-8 form of U+00E9, so both calls get the same name.
    ASSERT_EQ(YImageFormatSelectA("\xC3\xA9t\xC3\xA9.PNG", 1, &format), 0);
    EXPECT_EQ(indexOf(format), png);
    ASSERT_EQ(YImageFormatSelectW(L"\u00e9t\u00e9.png", 1, &format), 0);
    EXPECT_EQ(indexOf(format), png);
}

TEST(YImageFormatSelect, ArgumentErrors)
{
    HYImageFormat format = nullptr;
    // 0 holds neither direction, 4 lies above both bits, and -1 has further bits set.
    for (YInt32 flags : {0, 4, -1}) {
        EXPECT_Y_ERROR(YImageFormatSelectW(L"a.png", flags, &format), Y_ERROR_ARGUMENT, L"Invalid argument");
        EXPECT_EQ(YImageFormatSelectA("a.png", flags, &format), Y_ERROR_ARGUMENT);
    }
    EXPECT_Y_ERROR(YImageFormatSelectW(nullptr, 1, &format), Y_ERROR_ARGUMENT_NULL, L"Argument is NULL");
    EXPECT_Y_ERROR(YImageFormatSelectA("a.png", 1, nullptr), Y_ERROR_ARGUMENT_NULL, L"Argument is NULL");
}

} // namespace
