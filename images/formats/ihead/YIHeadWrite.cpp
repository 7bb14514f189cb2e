// Writing one IHead image as 8-bit uncompressed grayscale, converted a row at a time,
// and the check that comes before.
#include "core/YCheck.h"
#include "images/YImageCopyInternal.h"
#include "images/formats/YImageFormatFamilies.h"
#include "images/formats/ihead/YIHeadInternal.h"

#include <cmath>

namespace y::images::ihead {
namespace {

// The resolution rounded to whole pixels per inch; 0 when that needs more than 7 digits.
YUInt32 densityOf(YSingle resolution)
{
    // Written as a negated <= so that a NaN, for which every comparison is false, also gives 0
    // instead of reaching the cast.
    if (!(resolution <= static_cast<YSingle>(largestNumber))) return 0;
    // The sum is made in double: in single precision 0.49999997 + 0.5 would already round to 1.
    // 299.5 gives 300, 299.4 gives 299.
    return static_cast<YUInt32>(std::trunc(static_cast<double>(resolution) + 0.5));
}

} // namespace

YResult checkCanWrite(HYImage hImage, const void* pWriteInfo, YBool* pResult)
{
    if (hImage == nullptr || pWriteInfo == nullptr || pResult == nullptr) return raise(Y_ERROR_ARGUMENT_NULL);
    ImageAttributes image;
    Y_RETURN_IF_FAILED(readImageAttributes(hImage, &image));
    // write hands the header a single density, taken from the horizontal resolution, so differing
    // resolutions are refused; a NaN resolution is too, being unequal to itself.
    if (image.width > largestNumber || image.height > largestNumber ||
        image.horzResolution != image.vertResolution || colourSpaceOf(image.format) == colourSpaceNone) {
        return raise(Y_ERROR_NOT_SUPPORTED);
    }
    if (static_cast<const YIHeadWriteInfo*>(pWriteInfo)->reserved != 0) return raise(Y_ERROR_ARGUMENT);
    *pResult = Y_TRUE;
    return Y_OK;
}

YResult write(HYImage hImage, const void*, HYStream hStream)
{
    ImageAttributes image;
    Y_RETURN_IF_FAILED(readImageAttributes(hImage, &image));
    const YUInt32 width = image.width, height = image.height;
    void* row = nullptr;
    Y_RETURN_IF_FAILED(YMemAlloc(width, &row));
    // Declared before the converter's holder and so destroyed after it, since the converter is set
    // up to write into this buffer.
    const BlockHolder rowHolder(row);
    void* rowPlanes[1] = {row};
    YPixelConverter* converter = nullptr;
    Y_RETURN_IF_FAILED(YPixelConverterCreateFromImage(hImage, ypfGrayscale, nullptr, nullptr, nullptr, 0, rowPlanes,
                                                      0, Y_FALSE, &converter));
    const ConverterHolder converterHolder(converter);
    HYObject writerHandle = nullptr;
    Y_RETURN_IF_FAILED(YBinaryWriterCreate(hStream, Y_FALSE, yboLittleEndian, &writerHandle));
    const ObjectHolder writer(writerHandle);
    Y_RETURN_IF_FAILED(writeHeader(writer.get(), width, height, densityOf(image.horzResolution)));
    for (YUInt32 y = 0; y < height; ++y) {
        // Every call refills the same buffer with the next row, so it must be written out before
        // the next turn. Rows carry no padding: 5 by 2 pixels give 10 bytes.
        Y_RETURN_IF_FAILED(YPixelConverterConvertRow(converter));
        Y_RETURN_IF_FAILED(YBinaryWriterWriteBytes(writer.get(), row, width));
    }
    return Y_OK;
}

} // namespace y::images::ihead
