// The checks every extractor function begins with: its extractor handle, then the image
// it is given (type, pixel format, value range, size).
#pragma once

#include "images/images.h"
#include "support/error_assertions.h"

#include <gtest/gtest.h>

namespace ytest {

// An 8 x 8 grayscale image whose declared value range is minValue..maxValue.
inline Image grayImageWithRange(YByte minValue, YByte maxValue)
{
    HYImage handle = nullptr;
    EXPECT_EQ(YImageCreateEx(ypfGrayscale, &minValue, &maxValue, nullptr, 0, 8, 8, 0, 0, 0, &handle), 0);
    return Image(handle);
}

// call(extractor, image) is refused in this order: no extractor, an object of another
// type, no image, an image that is not grayscale, a narrowed value range, a side over
// 65535. The call passes NULL for whatever comes after the image, so only these checks
// may speak.
template <typename Handle, typename Call>
void expectExtractorAndImageChecks(Handle extractor, const Call& call)
{
    const Image rgb = makeImage(ypfRgb, 8, 8);
    const Image narrowRange = grayImageWithRange(16, 235);
    const Image tooWide = makeImage(ypfGrayscale, 65536, 1);
    const Image tooHigh = makeImage(ypfGrayscale, 1, 65536);
    const Handle anImage = reinterpret_cast<Handle>(rgb.get());
    const struct {
        const char* what;
        Handle extractor;
        HYImage image;
        YResult code;
        const wchar_t* message;
        const wchar_t* paramName;
    } cases[] = {
        {"no extractor", nullptr, nullptr, -11, L"hExtractor is NULL", L"hExtractor"},
        {"an image as extractor", anImage, rgb.get(), -10, L"hExtractor type is not the one that is expected", L"hExtractor"},
        {"no image", extractor, nullptr, -11, L"hImage is NULL", L"hImage"},
        {"an RGB image", extractor, rgb.get(), -10, L"hImage type is not the one that is expected", L"hImage"},
        {"a 16 to 235 image", extractor, narrowRange.get(), -10, L"The specified hImage has non-default min or max value", L"hImage"},
        {"65536 wide", extractor, tooWide.get(), -10, L"The specified hImage width or height is greater than Y_USHORT_MAX", L"hImage"},
        {"65536 high", extractor, tooHigh.get(), -10, L"The specified hImage width or height is greater than Y_USHORT_MAX", L"hImage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        YErrorClear();
        EXPECT_Y_ERROR(call(c.extractor, c.image), c.code, c.message, c.paramName);
    }
}

} // namespace ytest
