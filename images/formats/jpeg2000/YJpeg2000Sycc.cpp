// sYCC samples to RGB, in place, with Cb and Cr centred on half the sample range.
#include "core/YCheck.h"
#include "images/YImageInternal.h"
#include "images/formats/jpeg2000/YJpeg2000Internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace y::images::jpeg2000Codec {

namespace {

// Converts the first three planes of an unsigned image row by row, overwriting them with the
// result. The bit depth picks the element type once for the whole image; each pixel is then
// loaded, computed in double and stored back. Planes after the third are not touched, and all
// three must have the image's full width and height.
template <typename Element>
Element load(const YByte* row, YUInt32 x)
{
    Element value;
    std::memcpy(&value, row + size_t{x} * sizeof value, sizeof value);
    return value;
}

template <typename Element>
void store(YByte* row, YUInt32 x, double value, double maximum)
{
    // Rounding comes first, so 255.6 becomes 256 and is then held at 255; negative results become
    // 0. The clamp also keeps the cast within Element's range.
    const auto stored = static_cast<Element>(std::clamp(std::round(value), 0.0, maximum));
    std::memcpy(row + size_t{x} * sizeof stored, &stored, sizeof stored);
}

template <typename Element>
void convertPlanes(const YImage& image)
{
    const double maximum = static_cast<double>(static_cast<Element>(~Element{0}));
    // For 8 bits the maximum is 255 and the centre 128, so a chroma sample of 128 adds nothing.
    const double centre = (maximum + 1) / 2;
    for (YUInt32 y = 0; y < image.height; ++y) {
        YByte* r = rowOf(image, 0, y);
        YByte* g = rowOf(image, 1, y);
        YByte* b = rowOf(image, 2, y);
        for (YUInt32 x = 0; x < image.width; ++x) {
            // All three samples are read before the first store, which overwrites luma.
            const double luma = load<Element>(r, x);
            const double cb = load<Element>(g, x) - centre;
            const double cr = load<Element>(b, x) - centre;
            store<Element>(r, x, luma + 1.402 * cr, maximum);
            store<Element>(g, x, luma - 0.34413 * cb - 0.71414 * cr, maximum);
            store<Element>(b, x, luma + 1.772 * cb, maximum);
        }
    }
}

} // namespace

YResult convertSyccToRgb(YImage& image)
{
    const YPixelFormat format = image.pixelFormat;
    if (planeCountOf(format) < 3 || channelTypeOf(format) != channelUnsigned) return raise(Y_ERROR_NOT_SUPPORTED);
    switch (bitsPerChannelOf(format)) {
    case 8: convertPlanes<uint8_t>(image); return Y_OK;
    case 16: convertPlanes<uint16_t>(image); return Y_OK;
    case 32: convertPlanes<uint32_t>(image); return Y_OK;
    default: return raise(Y_ERROR_NOT_SUPPORTED);
    }
}

} // namespace y::images::jpeg2000Codec
