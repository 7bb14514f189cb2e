/*
 * Refuses an unsuitable image in two stages: the first settles that the handle is a grayscale
 * image with the full pixel value range and acceptable sides, the second judges its resolution.
 * The second stage reads the image without checking the handle, so the first must have passed for
 * the same image. Refusals other than the handle check's own are worded by one helper around the
 * argument's name.
 */
#include "biometrics/extractors/face/FaceExtractorArguments.h"

#include "core/YCheck.h"
#include "images/YImageInternal.h"

#include <string>

namespace {

constexpr YByte defaultMinValue = 0;
constexpr YByte defaultMaxValue = 255;
constexpr YUInt32 largestSide = 65535; // Y_USHORT_MAX

YResult raiseAboutImage(const YWChar* name, const YWChar* what)
{
    const std::wstring message = std::wstring(L"The specified ") + name + what;
    return y::raise(Y_ERROR_ARGUMENT, message.c_str(), name);
}

} // namespace

YResult CheckExtractorImage(HYImage hImage, const YWChar* name)
{
    Y_RETURN_IF_FAILED(y::checkHandle(hImage, YGrayscaleImageTypeDescriptor(), name));
    const YImage& image = *y::images::imageOf(hImage);
    // One byte is read through each untyped pointer, which fits only because the handle check
    // above has settled the image type.
    const YByte minValue = *static_cast<const YByte*>(image.minValue);
    const YByte maxValue = *static_cast<const YByte*>(image.maxValue);
    if (minValue != defaultMinValue || maxValue != defaultMaxValue)
        return raiseAboutImage(name, L" has non-default min or max value");
    if (image.width > largestSide || image.height > largestSide)
        return raiseAboutImage(name, L" width or height is greater than Y_USHORT_MAX");
    return Y_OK;
}

YResult CheckExtractorImageResolution(HYImage hImage, const YWChar* name, YSingle minimum, YSingle maximum)
{
    const YImage& image = *y::images::imageOf(hImage);
    // Written as "not at least" so that a NaN fails here and never reaches the driver.
    const auto atLeastMinimum = [minimum](YSingle resolution) { return resolution >= minimum; };
    if (!atLeastMinimum(image.horzResolution) || !atLeastMinimum(image.vertResolution))
        return raiseAboutImage(name, L" horz or vert resolution is less than minimal acceptable value");
    // A NaN would pass these two comparisons, so this test relies on the one above having returned
    // already.
    if (image.horzResolution > maximum || image.vertResolution > maximum)
        return raiseAboutImage(name, L" horz or vert resolution is greater than maximal acceptable value");
    return Y_OK;
}
