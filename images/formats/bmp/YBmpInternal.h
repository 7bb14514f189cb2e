// The BMP codec inside the image library: its operations on one bitmap, shared with the
// GDI bitmap exchange, which reads and writes the same headers, rows and colour tables.
#pragma once

#include "core/YBinaryReader.h"
#include "core/YBinaryWriter.h"
#include "images/YImageInternal.h"
#include "images/formats/bmp/YBmp.h"
#include "images/pixels/YPixelConverter.h"

#include <memory>

namespace y::images::bmpCodec {

// Compression numbers as reported (YBmpInfo.compression).
enum Compression : YUInt32 {
    compressionNone = 0,
    compressionRle8 = 1,
    compressionRle4 = 2,
    compressionBitFields = 3,
    compressionHuffman1D = 4,
    compressionJpeg = 5,
    compressionRle24 = 6,
    compressionPng = 7,
};

// One colour mask with its run of set bits: bits 0 and shift 32 for an empty mask.
struct ChannelMask {
    YUInt32 mask = 0;
    YUInt32 bits = 0;
    YUInt32 shift = 32;
};

struct ChannelMasks {
    ChannelMask red, green, blue, alpha;
};

// Each mask must be one run of set bits (or empty), the four must not overlap, and at
// 16 bits per pixel all lie in the low 16 bits; otherwise -13.
YResult analyseMasks(YUInt32 bitsPerPixel, YUInt32 redMask, YUInt32 greenMask, YUInt32 blueMask, YUInt32 alphaMask,
                     ChannelMasks* pMasks);

// The pixel format rows of this depth load as: indices for 1, 4 and 8 bits (with alpha
// entries when paletteHasAlpha), RGB for 24, RGB or RGBA of 8 or 16 bits for 16 and 32
// bits by the mask widths (premultiplied alpha when asked). A mask wider than 16 bits
// gives -6, any other depth -10.
YResult choosePixelFormat(YUInt32 bitsPerPixel, const ChannelMasks& masks, bool paletteHasAlpha, bool premultiplied,
                          YPixelFormat* pFormat);

// How the pixel data of a bitmap is laid out.
struct PixelData {
    YUInt32 size = 0;          // bytes of pixel data to read at most (compressed data)
    YUInt32 bitsPerPixel = 0;
    YUInt32 compression = 0;   // as reported
    ChannelMasks masks;
    bool bottomUp = true;
    YUInt32 rowBytes = 0;      // the stored row size
    bool complementAlpha = true;
};

// Fills the image from the reader's position: rows of compression 0 and 3 by the row
// decoder, 1, 2 and 6 by the RLE decoder; other compressions give -5.
YResult decodePixels(HYBinaryReader reader, const PixelData& data, YImage& image);
YResult decodeRows(HYBinaryReader reader, const PixelData& data, YImage& image);
YResult decodeRle(HYBinaryReader reader, const PixelData& data, YImage& image);
// decodePixels over the data.size bytes of a caller's memory.
YResult decodePixelsFromMemory(const void* pBits, const PixelData& data, YImage& image);

// Pixels per metre and pixels per inch: 2835 reads as 72.01; 72 writes as 2835.
// Values that are not finite or do not fit an int32 are written as 0.
YSingle resolutionFromPixelsPerMetre(YUInt32 pixelsPerMetre);
YInt32 pixelsPerMetreFromResolution(YSingle resolution);

// Reads one bitmap from the stream's position; fills *pInfo when given (which then owns
// the colour table).
YResult readBitmap(HYStream hStream, YBmpInfo* pInfo, HYImage* pHImage);

// What a pixel kind writes.
struct KindLayout {
    YUInt32 bitsPerPixel = 0;
    YUInt32 compression = 0; // 0 or 3 (bit fields)
    YUInt32 redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
    YPixelFormat targetFormat = 0; // the format the image is converted to first
};

// -5 for a kind outside 1 to 15.
YResult kindLayout(YInt32 pixelKind, KindLayout* pLayout);

// The checks of an image argument: NULL gives -11 "Argument is NULL", another type -10.
YResult checkImage(HYImage hImage);

// The default pixel kind of an image; with alphaPalettesAllowed the kinds 4 to 6 and 15
// may be chosen as well.
YResult defaultPixelKind(HYImage hImage, bool alphaPalettesAllowed, YInt32* pPixelKind);
// Whether the image can be written with the settings (*pResult 1 or 0), or the reason
// it cannot be asked.
YResult checkSettings(HYImage hImage, const YBmpWriteInfo* pSettings, bool alphaPalettesAllowed, YBool* pResult);

struct ConverterFree {
    void operator()(YPixelConverter* converter) const { YPixelConverterFree(converter); }
};

// Everything the row writer needs, made by prepareWriting; frees what it owns.
struct WriteJob {
    KindLayout layout;
    ChannelMasks masks;
    YUInt32 width = 0;
    YUInt32 height = 0;
    YUInt32 rowBytes = 0;
    YUInt32 imageSize = 0;
    std::unique_ptr<YPixelConverter, ConverterFree> converter;
    BlockHolder convertedRow;  // one row in the layout's target format, the converter's output
    BlockHolder colourTable;   // entries of the target format's palette, or NULL
    YUInt32 colourCount = 0;
    bool colourTableHasAlpha = false;
};

// What prepareWriting writes before the rows.
enum class Headers { none, infoAndColourTable, fileInfoAndColourTable };

// Sets up the job for the image and settings (stride 0 for rows padded to 4 bytes; a
// stride smaller than a packed row gives -10) and writes the requested headers and the
// colour table. An image size or file size beyond 32 bits gives -6.
YResult prepareWriting(HYImage hImage, const YBmpWriteInfo& settings, YUInt32 stride, HYBinaryWriter writer,
                       Headers headers, WriteJob* pJob);
// Writes the height rows of row bytes each.
YResult writeRows(WriteJob& job, bool complementAlpha, HYBinaryWriter writer);
// writeRows into the job's image size bytes of a caller's memory.
YResult writeRowsToMemory(void* pBits, WriteJob& job, bool complementAlpha);

// Writes a complete file with the settings, without checking them.
YResult writeBitmap(HYImage hImage, const YBmpWriteInfo& settings, HYStream hStream);

} // namespace y::images::bmpCodec
