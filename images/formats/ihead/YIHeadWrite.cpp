// Writing one IHead image as 8-bit uncompressed grayscale, converted a row at a time,
// and the check that comes before.
#include "core/YCheck.h"
#include "images/YImageCopyInternal.h"
#include "images/formats/ihead/YIHeadInternal.h"

#include <cmath>

namespace y::images::ihead {
namespace {

// The resolution rounded to whole pixels per inch; 0 when that needs more than 7 digits.
YUInt32 densityOf(YSingle resolution)
{
    if (!(resolution <= static_cast<YSingle>(largestNumber))) return 0;
    return static_cast<YUInt32>(std::trunc(static_cast<double>(resolution) + 0.5));
}

} // namespace

YResult checkCanWrite(HYImage hImage, const void* pWriteInfo, YBool* pResult)
{
    if (hImage == nullptr || pWriteInfo == nullptr || pResult == nullptr) return raise(Y_ERROR_ARGUMENT_NULL);
    YPixelFormat format = 0;
    YUInt32 width = 0, height = 0;
    YSingle horzResolution = 0, vertResolution = 0;
    Y_RETURN_IF_FAILED(YImageGetPixelFormat(hImage, &format));
    Y_RETURN_IF_FAILED(YImageGetWidth(hImage, &width));
    Y_RETURN_IF_FAILED(YImageGetHeight(hImage, &height));
    Y_RETURN_IF_FAILED(YImageGetHorzResolution(hImage, &horzResolution));
    Y_RETURN_IF_FAILED(YImageGetVertResolution(hImage, &vertResolution));
    if (width > largestNumber || height > largestNumber || horzResolution != vertResolution ||
        colourSpaceOf(format) == colourSpaceNone) {
        return raise(Y_ERROR_NOT_SUPPORTED);
    }
    if (static_cast<const YIHeadWriteInfo*>(pWriteInfo)->reserved != 0) return raise(Y_ERROR_ARGUMENT);
    *pResult = Y_TRUE;
    return Y_OK;
}

YResult write(HYImage hImage, const void*, HYStream hStream)
{
    YUInt32 width = 0, height = 0;
    YSingle resolution = 0;
    Y_RETURN_IF_FAILED(YImageGetWidth(hImage, &width));
    Y_RETURN_IF_FAILED(YImageGetHeight(hImage, &height));
    Y_RETURN_IF_FAILED(YImageGetHorzResolution(hImage, &resolution));
    void* row = nullptr;
    Y_RETURN_IF_FAILED(YMemAlloc(width, &row));
    const BlockHolder rowHolder(row);
    void* rowPlanes[1] = {row};
    YPixelConverter* converter = nullptr;
    Y_RETURN_IF_FAILED(YPixelConverterCreateFromImage(hImage, ypfGrayscale, nullptr, nullptr, nullptr, 0, rowPlanes,
                                                      0, Y_FALSE, &converter));
    const ConverterHolder converterHolder(converter);
    HYObject writerHandle = nullptr;
    Y_RETURN_IF_FAILED(YBinaryWriterCreate(hStream, Y_FALSE, yboLittleEndian, &writerHandle));
    const ObjectHolder writer(writerHandle);
    Y_RETURN_IF_FAILED(writeHeader(writer.get(), width, height, densityOf(resolution)));
    for (YUInt32 y = 0; y < height; ++y) {
        Y_RETURN_IF_FAILED(YPixelConverterConvertRow(converter));
        Y_RETURN_IF_FAILED(YBinaryWriterWriteBytes(writer.get(), row, width));
    }
    return Y_OK;
}

} // namespace y::images::ihead
