// The static image-format wrappers: one per format of the registry, in its order, and
// the lookup from a native handle.
#include "gui/wxYImageFormat.h"

#include "exception_assertions.h"
#include "images/images.h"

using namespace Yarvelle;
using namespace Yarvelle::Images;

// Walks the native registry and the wrapper list by the same index, so a missing, extra or swapped
// format fails.
TEST(wxYImageFormat, StaticsFollowTheRegistry)
{
    wxYImageFormat::ImageFormatCollection* formats = wxYImageFormat::GetImageFormats();
    ASSERT_NE(formats, nullptr);
    ASSERT_EQ(formats->GetCount(), 7);
    for (YInt32 i = 0; i < 7; ++i) {
        HYImageFormat handle = nullptr;
        ASSERT_EQ(YImageFormatGetFormat(i, &handle), 0);
        wxYImageFormat* format = formats->Get(i);
        EXPECT_EQ(format->GetHandle(), handle);
        // The same pointer has to come back, not a second wrapper for the handle, so wrappers can
        // be compared by address.
        EXPECT_EQ(wxYImageFormat::FromHandle(handle), format);
        EXPECT_EQ(format->GetOwner(), format); // formats are their own owners
        EXPECT_FALSE(format->IsClaimed());
    }
    HYImageFormat png = nullptr;
    ASSERT_EQ(YImageFormatGetPng(&png), 0);
    // The handle is looked up by format and its place in the list is then checked, which ties
    // index 3 to PNG.
    EXPECT_EQ(formats->IndexOf(wxYImageFormat::FromHandle(png)), 3);
    EXPECT_STREQ(formats->Get(3)->GetClassInfo()->GetClassName(), L"wxYImageFormat");
}

TEST(wxYImageFormat, FromHandleKnowsOnlyTheSeven)
{
    EXPECT_Y_RAISES(wxYArgumentNullException, wxYImageFormat::FromHandle(nullptr), L"handle is NULL", L"handle");
    // A valid handle of another kind is refused like an unknown one, with no parameter name.
    const ytest::Image image = ytest::makeImage(ypfGrayscale, 1, 1);
    EXPECT_Y_RAISES(wxYArgumentException, wxYImageFormat::FromHandle(image.get()), L"Unknown YImageFormat handle", L"");
}

TEST(wxYImageFormat, InitializingAgainMakesNewWrappersOverTheSameFormats)
{
    HYImageFormat bmp = nullptr;
    ASSERT_EQ(YImageFormatGetBmp(&bmp), 0);
    // Wrapper pointers taken from the list before this call should not be used after it, so the
    // test fetches them again.
    wxYImageFormat::InitializeStatics();
    ASSERT_NE(wxYImageFormat::GetImageFormats(), nullptr);
    EXPECT_EQ(wxYImageFormat::GetImageFormats()->Get(0), wxYImageFormat::FromHandle(bmp));
    // The new list counts as changed once, although it holds seven formats.
    EXPECT_EQ(wxYImageFormat::GetImageFormats()->GetChangeCount(), 1);
}
