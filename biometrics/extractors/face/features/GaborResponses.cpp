#include "biometrics/extractors/face/features/GaborResponses.h"

#include "biometrics/extractors/face/imaging/ScratchArray.h"
#include "core/YCheck.h"
#include "images/YImageInternal.h"

#include <cmath>
#include <cstdint>

YResult GaborResponsesCompute(HYImage pImage, const GaborFilterBank* pBank, YDouble* pResponses)
{
    Y_CHECK_HANDLE(pImage, YGrayscaleImageTypeDescriptor());
    Y_CHECK_NOT_NULL(pResponses);
    Y_CHECK_NOT_NULL(pBank);
    const YImage& image = *y::images::imageOf(pImage);
    if (image.stride != image.width || image.width > YUInt32(INT32_MAX) || image.height > YUInt32(INT32_MAX)) {
        return y::raiseInvalid(L"pImage");
    }
    const GaborFilterBank& bank = *pBank;
    const uint64_t filters = uint64_t(GaborFilterCount(bank));
    const uint64_t points = uint64_t(GaborPointCount(bank));
    ScratchArray<YDouble> real, imaginary;
    Y_RETURN_IF_FAILED(real.allocate(filters * points));
    Y_RETURN_IF_FAILED(imaginary.allocate(filters * points));
    Y_RETURN_IF_FAILED(GaborFilterBankApply(pBank, YInt32(image.width), YInt32(image.height),
                                            static_cast<const YByte*>(image.planes[0]), real.get(), imaginary.get()));

    for (uint64_t p = 0; p < points; ++p) {
        YDouble* out = pResponses + p * (filters + 1);
        YDouble squares = 0;
        for (uint64_t f = 0; f < filters; ++f) {
            const YDouble re = real[f * points + p];
            const YDouble im = imaginary[f * points + p];
            const YDouble magnitude = std::sqrt(re * re + im * im);
            out[1 + f] = magnitude;
            squares += magnitude * magnitude;
        }
        out[0] = std::sqrt(squares);
    }
    return 0;
}
