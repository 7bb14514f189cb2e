/*
 * Tests CheckFingerImage, which accepts a grey image only if its own properties pass and both
 * resolutions lie between 50 and 5000 ppi, limits included. Images with two flaws show which check
 * comes first.
 */
#include "biometrics/extractors/finger_iris/FingerExtractorInternal.h"
#include "images/YImageInternal.h"
#include "support/extractor_image_checks.h"

#include <limits>

namespace {

// Writes the fields directly, so NaN, infinity and negative values reach the check unchanged.
ytest::Image grayImageAt(YSingle horzResolution, YSingle vertResolution)
{
    ytest::Image image = ytest::makeImage(ypfGrayscale, 8, 8);
    YImage& pixels = *y::images::imageOf(image.get());
    pixels.horzResolution = horzResolution;
    pixels.vertResolution = vertResolution;
    return image;
}

TEST(FingerImageChecks, AcceptResolutionsFrom50To5000PpiAndRefuseNaN)
{
    constexpr YSingle nan = std::numeric_limits<YSingle>::quiet_NaN();
    constexpr YSingle infinity = std::numeric_limits<YSingle>::infinity();
    const wchar_t* tooLow = L"The specified hImage horz or vert resolution is less than minimal acceptable value";
    const wchar_t* tooHigh = L"The specified hImage horz or vert resolution is greater than maximal acceptable value";
    // NaN must count as too low. Every ordered comparison with NaN is false, so a plain "less than
    // 50" test would let it through; the check has to ask whether the value is at least 50 and
    // refuse otherwise.
    const struct {
        YSingle horz, vert;
        const wchar_t* message; // NULL: accepted
    } cases[] = {
        {50, 50, nullptr},        {5000, 5000, nullptr},   {500, 1000, nullptr},
        {49.9f, 500, tooLow},     {500, 49.9f, tooLow},    {0, 0, tooLow},
        {-500, 500, tooLow},      {nan, 500, tooLow},      {500, nan, tooLow},
        {5000.5f, 500, tooHigh},  {500, 5001, tooHigh},    {infinity, 500, tooHigh},
        {nan, 6000, tooLow}, // the low check comes first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.horz << " x " << c.vert);
        const ytest::Image image = grayImageAt(c.horz, c.vert);
        YErrorClear();
        if (c.message == nullptr) {
            EXPECT_EQ(CheckFingerImage(image.get(), L"hImage"), 0);
        } else {
            EXPECT_Y_ERROR(CheckFingerImage(image.get(), L"hImage"), -10, c.message, L"hImage");
        }
    }
}

TEST(FingerImageChecks, CheckTheImageItselfBeforeItsResolution)
{
    // Both the range and the resolution are wrong here, and the range must be reported.
    const ytest::Image narrowRange = ytest::grayImageWithRange(16, 235); // and no resolution
    EXPECT_Y_ERROR(CheckFingerImage(narrowRange.get(), L"hImage"), -10,
                   L"The specified hImage has non-default min or max value", L"hImage");
    // 65536 is one past Y_USHORT_MAX; a height of 1 keeps the image small.
    const ytest::Image tooWide = ytest::makeImage(ypfGrayscale, 65536, 1);
    EXPECT_Y_ERROR(CheckFingerImage(tooWide.get(), L"hImage"), -10,
                   L"The specified hImage width or height is greater than Y_USHORT_MAX", L"hImage");
    EXPECT_Y_ERROR(CheckFingerImage(nullptr, L"hImage"), -11, L"hImage is NULL", L"hImage");
}

} // namespace
