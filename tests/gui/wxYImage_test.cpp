// The image wrappers: the class chosen by the native type, conversion to wxImage, copies
// and the PNG bytes of thumbnails.
#include "gui/wxYImage.h"

#include "core/YMemory.h"
#include "exception_assertions.h"
#include "images/YImageCopy.h"
#include "images/images.h"

#include <cstring>
#include <memory>
#include <vector>

using namespace Yarvelle;
using namespace Yarvelle::Images;

namespace {

// The caller owns the image and passes it to a wrapper that claims it. On failure the handle stays
// null and the EXPECT reports it.
HYImage newImage(YPixelFormat format, YUInt32 width, YUInt32 height)
{
    HYImage handle = nullptr;
    EXPECT_EQ(YImageCreate(format, width, height, 0, 0, 0, &handle), 0);
    return handle;
}

// A small image whose pixels all differ.
ytest::Image patterned(YPixelFormat format, YUInt32 width, YUInt32 height, unsigned seed = 7)
{
    ytest::Image image = ytest::makeImage(format, width, height);
    ytest::fillRandom(image, seed);
    return image;
}

} // namespace

// The wrapper class follows from the type of the native image, and the first argument of
// FromHandle decides whether the wrapper frees it.
TEST(wxYImage, FromHandlePicksTheClassOfTheNativeType)
{
    // There is no row with a class of its own for RGBA: it gets the plain wxYImage.
    const struct {
        YPixelFormat format;
        wxClassInfo* expected;
    } cases[] = {
        {ypfMonochrome, wxCLASSINFO(wxYMonochromeImage)},
        {ypfGrayscale, wxCLASSINFO(wxYGrayscaleImage)},
        {ypfRgb, wxCLASSINFO(wxYRgbImage)},
        {ypfRgba, wxCLASSINFO(wxYImage)},
    };
    for (const auto& c : cases) {
        const HYImage handle = newImage(c.format, 3, 2);
        std::unique_ptr<wxYImage> image(wxYImage::FromHandle(true, handle)); // frees the image
        EXPECT_EQ(image->GetClassInfo(), c.expected) << std::hex << c.format;
        EXPECT_EQ(image->GetHandle(), handle);
        EXPECT_TRUE(image->IsClaimed());
        EXPECT_EQ(image->GetOwner(), nullptr);
    }
    const ytest::Image kept = ytest::makeImage(ypfGrayscale, 2, 2);
    // The image stays with "kept", so the wrapper must not claim it, or it would be freed twice.
    std::unique_ptr<wxYImage> borrowed(wxYImage::FromHandle(false, kept.get()));
    EXPECT_FALSE(borrowed->IsClaimed());

    EXPECT_STREQ(wxCLASSINFO(wxYGrayscaleImage)->GetClassName(), L"wxYGrayscaleImage");
    EXPECT_EQ(wxCLASSINFO(wxYGrayscaleImage)->GetBaseClass1(), wxCLASSINFO(wxYImage));
    EXPECT_EQ(wxCLASSINFO(wxYImage)->GetBaseClass1(), wxCLASSINFO(wxYObject));
}

// Plain wxYImage refuses an image whose native type is a more specific one, and a derived wrapper
// refuses an image of another type. The messages differ because they come from different checks.
TEST(wxYImage, ConstructorsCheckTheNativeType)
{
    const ytest::Image gray = ytest::makeImage(ypfGrayscale, 2, 2);
    EXPECT_Y_RAISES(wxYArgumentException, wxYImage image(gray.get(), false), L"handle type is not YImage", L"handle");
    EXPECT_Y_RAISES(wxYArgumentException, wxYRgbImage image(gray.get(), false),
                    L"handle is not an instance of requiredType", L"handle");
    // The matching class accepts the handle. It is not claimed, so "gray" still frees it.
    wxYGrayscaleImage image(gray.get(), false);
    EXPECT_EQ(image.GetHandle(), gray.get());

    // Handles handed over to be claimed are freed when refused (LeakSanitizer reports
    // them otherwise).
    EXPECT_Y_RAISES(wxYArgumentException, wxYImage refused(newImage(ypfRgb, 2, 2), true),
                    L"handle type is not YImage", L"handle");
    EXPECT_Y_RAISES(wxYArgumentException, wxYMonochromeImage refused(newImage(ypfRgb, 2, 2), true),
                    L"handle is not an instance of requiredType", L"handle");
    EXPECT_Y_RAISES(wxYArgumentNullException, wxYImage::FromHandle(true, nullptr), L"handle is NULL", L"handle");
}

// The library's own conversion to RGB serves as the reference, so the test does not repeat any
// conversion rules.
TEST(wxYImage, ToImageHoldsTheLibrarysRgbConversion)
{
    for (const YPixelFormat format : {ypfGrayscale, ypfRgb, ypfMonochrome}) {
        const ytest::Image source = patterned(format, 3, 2);
        HYImage converted = nullptr;
        ASSERT_EQ(YImageCreateFromImage(ypfRgb, 9, source.get(), &converted), 0);
        // Takes over the converted handle and frees it at the end of each round.
        const ytest::Image expected(converted);

        const std::unique_ptr<wxYImage> wrapper(wxYImage::FromHandle(false, source.get()));
        const wxImage image = wrapper->ToImage();
        ASSERT_EQ(image.GetWidth(), 3);
        ASSERT_EQ(image.GetHeight(), 2);
        // Three RGB pixels take 9 bytes, and wxImage stores its rows without gaps, so row 1 starts
        // at byte 9. The rows are compared one by one, because the native image may be laid out
        // differently.
        for (YUInt32 y = 0; y < 2; ++y)
            EXPECT_EQ(std::memcmp(image.GetData() + y * 9, ytest::rowBytes(expected, y), 9), 0)
                << std::hex << format << " row " << y;
    }
}

// A copy owns a new native image even if its source wrapper only borrows one.
TEST(wxYImage, CopiesAreNewClaimingWrappers)
{
    const ytest::Image source = patterned(ypfGrayscale, 5, 3);
    const wxYGrayscaleImage wrapper(source.get(), false);

    const std::unique_ptr<wxYImage> clone(wrapper.Clone());
    EXPECT_EQ(clone->GetClassInfo(), wxCLASSINFO(wxYGrayscaleImage));
    EXPECT_NE(clone->GetHandle(), source.get());
    EXPECT_TRUE(clone->IsClaimed());
    // This helper would free the handle that the clone already owns, so it has to be released
    // below. An ASSERT in between could return early and leave the image to be freed twice.
    ytest::Image cloneView(clone->GetHandle());
    EXPECT_EQ(ytest::pixelsOf(cloneView), ytest::pixelsOf(source));
    (void)cloneView.release(); // the wrapper frees it

    // The result's class follows its new format, not the class of the source.
    const std::unique_ptr<wxYImage> rgb(wrapper.ToRgbImage(0));
    EXPECT_EQ(rgb->GetClassInfo(), wxCLASSINFO(wxYRgbImage));
}

// Since PNG is lossless, format, width and pixels have to come back exactly.
TEST(wxYImage, PngBytesRoundTrip)
{
    for (const YPixelFormat format : {ypfGrayscale, ypfRgb}) {
        const ytest::Image source = patterned(format, 6, 4);
        const std::unique_ptr<wxYImage> wrapper(wxYImage::FromHandle(false, source.get()));
        const wxMemoryBuffer blob = wxYImage::ToBlob(wrapper.get());
        ASSERT_GT(blob.GetDataLen(), 8u);
        // The file signature starts with the byte 0x89 and the letters PNG. The escape ends before
        // the P, which is no hexadecimal digit.
        EXPECT_EQ(std::memcmp(blob.GetData(), "\x89PNG", 4), 0);

        const std::unique_ptr<wxYImage> loaded(wxYImage::FromMemory(blob.GetData(), blob.GetDataLen()));
        EXPECT_TRUE(loaded->IsClaimed());
        // Borrows the handle only for reading and is released below, because the loaded wrapper
        // frees the image.
        ytest::Image view(loaded->GetHandle());
        EXPECT_EQ(ytest::fieldsOf(view).pixelFormat, format);
        EXPECT_EQ(ytest::fieldsOf(view).width, 6u);
        EXPECT_EQ(ytest::pixelsOf(view), ytest::pixelsOf(source));
        (void)view.release();
    }
}

// A null image is refused before anything is written. For a valid one the function returns 0 and
// hands over a buffer.
TEST(wxYImage, SaveToMemoryChecksItsImage)
{
    void* buffer = nullptr;
    YSizeType size = 0;
    EXPECT_Y_RAISES(wxYArgumentNullException, wxYImage::SaveToMemory(nullptr, &buffer, &size), L"pImage is NULL",
                    L"pImage");
    EXPECT_Y_RAISES(wxYArgumentNullException, wxYImage::ToBlob(nullptr), L"pImage is NULL", L"pImage");

    const ytest::Image source = patterned(ypfRgb, 2, 2);
    wxYRgbImage wrapper(source.get(), false);
    ASSERT_EQ(wxYImage::SaveToMemory(&wrapper, &buffer, &size), 0);
    EXPECT_GT(size, 0u);
    // The buffer belongs to the caller and comes from the library's allocator, so it goes back
    // through YMemFree.
    YMemFree(buffer);

    const char garbage[] = "not a PNG";
    try {
        // The delete matters only if decoding succeeds against expectation. The catch accepts
        // whatever exception class the decoder chooses, because its pointer converts to the base.
        delete wxYImage::FromMemory(garbage, sizeof garbage);
        ADD_FAILURE() << "decoded garbage";
    } catch (wxYException* exception) {
        delete exception;
    }
}
