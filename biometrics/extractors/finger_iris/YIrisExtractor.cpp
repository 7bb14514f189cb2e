// The iris extractor object: its type, creation with the default parameters, and the
// argument checks and image access its public functions share.
#include "biometrics/extractors/face/FaceExtractorArguments.h"
#include "biometrics/extractors/finger_iris/IrisExtractorInternal.h"
#include "core/YCheck.h"
#include "images/YImageInternal.h"

#include <cstring>

// The extractor holds nothing but its parameters: the core's instance free serves.
Y_DEFINE_TYPE(YIrisExtractor, YObjectTypeDescriptor, Y_FALSE, IrisExtractor, YObjectFreeInstance, 0, nullptr,
              &irisExtractorParameterBlock)

YResult CheckIrisExtractorAndImage(HYIrisExtractor hExtractor, HYImage hImage)
{
    Y_CHECK_HANDLE(hExtractor, YIrisExtractorTypeDescriptor());
    return CheckExtractorImage(hImage, L"hImage");
}

YResult CheckIrisImageMask(HYImage hImageMask, HYImage hImage)
{
    Y_RETURN_IF_FAILED(CheckExtractorImage(hImageMask, L"hImageMask"));
    const YImage& mask = *y::images::imageOf(hImageMask);
    const YImage& image = *y::images::imageOf(hImage);
    // Both unwrappings read the mask at the image's coordinates.
    if (mask.width != image.width || mask.height != image.height)
        return y::raise(Y_ERROR_ARGUMENT, L"The specified hImageMask size differs from the size of hImage",
                        L"hImageMask");
    return Y_OK;
}

y::iris::ByteImage IrisByteImageOf(HYImage hImage)
{
    const YImage& image = *y::images::imageOf(hImage);
    y::iris::ByteImage packed(int(image.width), int(image.height));
    for (YUInt32 y = 0; y < image.height; ++y)
        std::memcpy(&packed.at(0, int(y)), y::images::rowOf(image, 0, y), image.width);
    return packed;
}

extern "C" {

YResult YIrisExtractorCreate(HYIrisExtractor* pHExtractor)
{
    YErrorClear();
    if (pHExtractor == nullptr) return y::raiseInvalid(L"pHExtractor");
    *pHExtractor = nullptr;
    HYObject hExtractor = nullptr;
    Y_RETURN_IF_FAILED(YObjectCreateInstance(YIrisExtractorTypeDescriptor(), &hExtractor));
    IrisExtractorSetDefaults(irisExtractorOf(hExtractor));
    *pHExtractor = hExtractor;
    return Y_OK;
}

} // extern "C"
