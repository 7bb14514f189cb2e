// Pixel rows in BMP layout in a caller's memory: an image made from them, and an image
// written into them. Alpha is kept as it is, not complemented.
#include "core/YCheck.h"
#include "core/YMemoryStream.h"
#include "images/formats/bmp/YBmpInternal.h"

#include <cstdint>

namespace y::images::bmpCodec {

YResult decodePixelsFromMemory(const void* pBits, const PixelData& data, YImage& image)
{
    HYStream stream = nullptr;
    Y_RETURN_IF_FAILED(YMemoryStreamCreateFromBuffer(pBits, data.size, &stream));
    const ObjectHolder streamHolder(stream);
    HYBinaryReader reader = nullptr;
    Y_RETURN_IF_FAILED(YBinaryReaderCreate(stream, Y_FALSE, yboLittleEndian, &reader));
    const ObjectHolder readerHolder(reader);
    return decodePixels(reader, data, image);
}

YResult writeRowsToMemory(void* pBits, WriteJob& job, bool complementAlpha)
{
    HYStream stream = nullptr;
    Y_RETURN_IF_FAILED(YMemoryStreamCreateFromWritableBuffer(pBits, job.imageSize, &stream));
    const ObjectHolder streamHolder(stream);
    HYBinaryWriter writer = nullptr;
    Y_RETURN_IF_FAILED(YBinaryWriterCreate(stream, Y_FALSE, yboLittleEndian, &writer));
    const ObjectHolder writerHolder(writer);
    return writeRows(job, complementAlpha, writer);
}

} // namespace y::images::bmpCodec

using namespace y;
using namespace y::images;
using namespace y::images::bmpCodec;

extern "C" {

YResult YBmpCreateImageFromBits(YInt32 bitsPerPixel, YBool paletteHasAlpha, YUInt32 paletteLength,
                                YUInt32 alphaMask, YUInt32 redMask, YUInt32 greenMask, YUInt32 blueMask,
                                YBool premultiplied, YInt32 bottomUp, YUInt32 width, YUInt32 height, YUInt32 stride,
                                const void* pBits, YSingle horzResolution, YSingle vertResolution, HYImage* pHImage)
{
    YErrorClear();
    if (pBits == nullptr || pHImage == nullptr) return raise(Y_ERROR_ARGUMENT_NULL);
    if (bottomUp != 0 && bottomUp != 1) return raise(Y_ERROR_ARGUMENT);
    const auto bits = static_cast<YUInt32>(bitsPerPixel);
    ChannelMasks masks;
    Y_RETURN_IF_FAILED(analyseMasks(bits, redMask, greenMask, blueMask, alphaMask, &masks));
    YPixelFormat format = 0;
    Y_RETURN_IF_FAILED(choosePixelFormat(bits, masks, paletteHasAlpha != 0, premultiplied != 0, &format));
    // The rows must hold their pixels, and all of them fit one memory stream.
    const uint64_t dataSize = uint64_t{stride} * height;
    if (uint64_t{width} * bits > uint64_t{stride} * 8 || dataSize > UINT32_MAX) return raise(Y_ERROR_ARGUMENT);
    HYImage image = nullptr;
    Y_RETURN_IF_FAILED(YImageCreateEx(format, nullptr, nullptr, nullptr, isIndexed(format) ? paletteLength : 0, width,
                                      height, 0, horzResolution, vertResolution, &image));
    ImageHolder holder(image);
    PixelData data;
    data.size = static_cast<YUInt32>(dataSize);
    data.bitsPerPixel = bits;
    data.masks = masks;
    data.bottomUp = bottomUp == 1;
    data.rowBytes = stride;
    data.complementAlpha = false;
    Y_RETURN_IF_FAILED(decodePixelsFromMemory(pBits, data, *imageOf(image)));
    *pHImage = holder.release();
    return Y_OK;
}

YResult YBmpSaveImageToBits(HYImage hImage, YInt32 pixelKind, void* pBits, YUInt32 stride, YInt32 bottomUp,
                            void** ppPalette, YUInt32* pPaletteLength, YBool* pPaletteHasAlpha)
{
    YErrorClear();
    if (pBits == nullptr || ppPalette == nullptr || pPaletteLength == nullptr || pPaletteHasAlpha == nullptr) {
        return raise(Y_ERROR_ARGUMENT_NULL);
    }
    const YBmpWriteInfo settings{pixelKind, bottomUp};
    YBool canWrite = Y_FALSE;
    Y_RETURN_IF_FAILED(checkSettings(hImage, &settings, true, &canWrite));
    if (!canWrite) return raise(Y_ERROR_ARGUMENT);
    WriteJob job;
    Y_RETURN_IF_FAILED(prepareWriting(hImage, settings, stride, nullptr, Headers::none, &job));
    Y_RETURN_IF_FAILED(writeRowsToMemory(pBits, job, false));
    *ppPalette = job.colourTable.release();
    *pPaletteLength = job.colourCount;
    *pPaletteHasAlpha = job.colourTableHasAlpha ? Y_TRUE : Y_FALSE;
    return Y_OK;
}

} // extern "C"
