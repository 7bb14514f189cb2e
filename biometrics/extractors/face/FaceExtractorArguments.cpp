#include "biometrics/extractors/face/FaceExtractorArguments.h"

#include "core/YCheck.h"
#include "images/YImageInternal.h"

namespace {

constexpr YByte defaultMinValue = 0;
constexpr YByte defaultMaxValue = 255;
constexpr YUInt32 largestSide = 65535; // Y_USHORT_MAX

} // namespace

YResult CheckFaceImage(HYImage hImage)
{
    Y_CHECK_HANDLE(hImage, YGrayscaleImageTypeDescriptor());
    const YImage& image = *y::images::imageOf(hImage);
    const YByte minValue = *static_cast<const YByte*>(image.minValue);
    const YByte maxValue = *static_cast<const YByte*>(image.maxValue);
    if (minValue != defaultMinValue || maxValue != defaultMaxValue)
        return y::raise(Y_ERROR_ARGUMENT, L"The specified hImage has non-default min or max value", L"hImage");
    if (image.width > largestSide || image.height > largestSide)
        return y::raise(Y_ERROR_ARGUMENT, L"The specified hImage width or height is greater than Y_USHORT_MAX",
                        L"hImage");
    return Y_OK;
}
