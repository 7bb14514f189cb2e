// Reading one bitmap: the file header, the header of whichever generation follows, the
// checks of every field, the colour table, then the pixel data into a new image.
#include "core/YCheck.h"
#include "core/YMemory.h"
#include "images/formats/bmp/YBmpInternal.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

namespace y::images::bmpCodec {

namespace {

// The values are what YBmpInfo.headerKind reports. Their order matters: reportCompression tests
// the range from kindCore to kindV5, which must leave out Windows 2.x and OS/2 headers.
enum HeaderKind : YInt32 {
    kindWindows2 = 1,
    kindCore = 2,
    kindInfo = 3,
    kindV4 = 4,
    kindV5 = 5,
    kindOs2 = 22,
};

constexpr YUInt32 coreHeaderSize = 12;
constexpr YUInt32 v4HeaderSize = 108;
// The sizes match the fields read below: 40 bytes up to the colours important, 16 of masks, 4 of
// colour space type, 36 of endpoints and 12 of gamma make 108; four more fields of version 5 make
// 124.
constexpr YUInt32 v5HeaderSize = 124;
constexpr YUInt32 os2FieldsEnd = 64;   // the bytes of an OS/2 2.x header that hold fields
// Two type bytes, three 16-bit fields and two single bytes, as readHeader takes them.
constexpr YUInt32 windows2HeaderBytes = 10;

// Colour space types of version 4 and 5 headers as stored, and as reported.
constexpr YUInt32 spaceCalibrated = 0, spaceWindows = 0x57696E20, spaceSrgb = 0x73524742;
constexpr YUInt32 spaceLinked = 0x4C494E4B, spaceEmbedded = 0x4D424544;

// Reads fields in order; after the first failure every read gives 0 and result() keeps
// that failure, so that a header is read as straight code and checked at its end.
class FieldReader {
public:
    explicit FieldReader(HYBinaryReader reader) : reader_(reader) {}

    YUInt32 u8() { return read<YByte>(YBinaryReaderReadByte); }
    YUInt32 u16() { return read<YUInt16>(YBinaryReaderReadUInt16); }
    // Returned sign-extended, so a negative core height still reads as negative.
    YInt32 i16() { return read<YInt16>(YBinaryReaderReadInt16); }
    YUInt32 u32() { return read<YUInt32>(YBinaryReaderReadUInt32); }
    YInt32 i32() { return read<YInt32>(YBinaryReaderReadInt32); }
    void skip(YUInt32 count)
    {
        // Moves relative to the current position and, like the reads, does nothing after a
        // failure.
        if (result_ >= 0 && count != 0) result_ = YBinaryReaderSeek(reader_, count, ysoCurrent);
    }
    YResult result() const { return result_; }

private:
    template <typename T>
    T read(YResult (*readValue)(HYBinaryReader, T*))
    {
        T value{};
        if (result_ >= 0) result_ = readValue(reader_, &value);
        // Gives 0 on failure even if the reader had already changed the value.
        return result_ >= 0 ? value : T{};
    }

    HYBinaryReader reader_;
    YResult result_ = Y_OK;
};

// What reading a header finds besides the YBmpInfo fields.
struct Header {
    // Zeroed, so fields that a short header does not reach read as 0.
    YBmpInfo info{};
    // Kept apart from info.compression, because the same stored number means different codings in
    // OS/2 and Windows headers.
    YUInt32 storedCompression = 0;
    YUInt32 skippedHeaderBytes = 0; // of an oversized header, before the colour table
    // Counted from the beginning of the stream, not of the bitmap.
    YInt64 pixelDataPosition = 0;
    YUInt32 os2Recording = 0; // 0: rows bottom-up, the only order defined
};

bool isOs2HeaderSize(YUInt32 size)
{
    switch (size) {
    case 16: case 20: case 24: case 28: case 32: case 36: case 42: case 44: case 46: case 48: case 52: case 60:
    case 64:
        return true;
    default:
        // Between 65 and 123 bytes, every size except 108 counts as an OS/2 header with extra
        // bytes at its end. classifyHeader has already taken 40 and 56 as Windows sizes.
        return size > os2FieldsEnd && size < v5HeaderSize && size != v4HeaderSize;
    }
}

YResult classifyHeader(YUInt32 size, YInt32* pKind)
{
    // The order of the tests matters: Windows sizes are claimed before the OS/2 test, and anything
    // from 124 bytes up is version 5, so a 130-byte header is one with 6 bytes to skip. A size
    // such as 18 fits nothing and is refused.
    if (size == coreHeaderSize) *pKind = kindCore;
    else if (size == 40 || size == 56) *pKind = kindInfo;
    else if (size == v4HeaderSize) *pKind = kindV4;
    else if (size >= v5HeaderSize) *pKind = kindV5;
    else if (isOs2HeaderSize(size)) *pKind = kindOs2;
    else return raise(Y_ERROR_FORMAT);
    return Y_OK;
}

// Width and height of the core and later headers; a negative height stores rows
// top-down, a negative width is no bitmap.
YResult takeDimensions(YInt64 width, YInt64 height, bool signedHeight, YBmpInfo& info)
{
    if (width < 0) return raise(Y_ERROR_FORMAT);
    info.width = static_cast<YUInt32>(width);
    // OS/2 heights are unsigned and thus always bottom-up. Elsewhere -480 gives 480 rows stored
    // top-down.
    info.bottomUp = !signedHeight || height >= 0;
    // The 64-bit parameter lets even the lowest 32-bit height be negated; its 2^31 still fits the
    // unsigned field.
    info.height = static_cast<YUInt32>(height < 0 ? -height : height);
    return Y_OK;
}

// The fields from compression up to colours important, as far as the header reaches.
void readCommonFields(FieldReader& in, Header& h)
{
    YBmpInfo& info = h.info;
    const YUInt32 size = info.headerSize;
    // Each bound is the offset at which the field ends, so a 16-byte header stops before the
    // compression and one of 20 bytes includes it.
    if (size >= 20) h.storedCompression = in.u32();
    if (size >= 24) info.imageSize = in.u32();
    if (size >= 28) info.horzPixelsPerMetre = in.i32();
    if (size >= 32) info.vertPixelsPerMetre = in.i32();
    if (size >= 36) info.coloursUsed = in.u32();
    if (size >= 40) info.coloursImportant = in.u32();
}

void readOs2Fields(FieldReader& in, Header& h)
{
    YBmpInfo& info = h.info;
    const YUInt32 size = info.headerSize;
    // The bounds go on from byte 40: four 16-bit fields end at 48, then four 32-bit ones at 64.
    if (size >= 42) info.os2Units = static_cast<YInt32>(in.u16());
    if (size >= 44) info.os2Reserved = static_cast<YUInt16>(in.u16());
    if (size >= 46) h.os2Recording = in.u16();
    if (size >= 48) info.os2Rendering = static_cast<YInt32>(in.u16());
    if (size >= 52) info.os2Size1 = in.u32();
    if (size >= 56) info.os2Size2 = in.u32();
    if (size >= 60) info.os2ColourEncoding = static_cast<YInt32>(in.u32());
    if (size >= 64) (void)in.u32(); // identifier, not used
    // A header of 70 bytes leaves 6, which readColourTable skips so that the table is read from
    // the right place.
    h.skippedHeaderBytes = size > os2FieldsEnd ? size - os2FieldsEnd : 0;
}

void readMasks(FieldReader& in, YBmpInfo& info, bool withAlpha)
{
    info.redMask = in.u32();
    info.greenMask = in.u32();
    info.blueMask = in.u32();
    if (withAlpha) info.alphaMask = in.u32();
}

// The fields of version 4 and 5 headers after the colour masks.
void readColourSpaceFields(FieldReader& in, Header& h)
{
    YBmpInfo& info = h.info;
    info.colourSpaceType = static_cast<YInt32>(in.u32());
    // Listed in the order in which the file stores them, since the loop below reads them one after
    // the other.
    YInt32* endpoints[] = {&info.redX,   &info.redY,  &info.redZ,  &info.greenX, &info.greenY,
                           &info.greenZ, &info.blueX, &info.blueY, &info.blueZ};
    for (YInt32* endpoint : endpoints) *endpoint = in.i32();
    info.gammaRed = in.u32();
    info.gammaGreen = in.u32();
    info.gammaBlue = in.u32();
    // A version 4 header ends here, at 108 bytes.
    if (info.headerKind != kindV5) return;
    info.intent = static_cast<YInt32>(in.u32());
    (void)in.u32(); // profile data
    (void)in.u32(); // profile size
    info.reserved = in.u32();
    // Cannot wrap, as classifyHeader gives this kind only to sizes of at least 124.
    h.skippedHeaderBytes = info.headerSize - v5HeaderSize;
}

YResult readHeaderFields(FieldReader& in, Header& h)
{
    YBmpInfo& info = h.info;
    info.headerSize = in.u32();
    // Checked at once: a failed read gives size 0, which classifyHeader would report as a format
    // error in place of the reader's own.
    Y_RETURN_IF_FAILED(in.result());
    Y_RETURN_IF_FAILED(classifyHeader(info.headerSize, &info.headerKind));
    const YInt32 kind = info.headerKind;
    if (kind == kindCore) {
        // Core headers hold 16-bit dimensions. The two initialisers run in order, so the width is
        // read before the height.
        const YInt32 width = in.i16(), height = in.i16();
        Y_RETURN_IF_FAILED(takeDimensions(width, height, true, info));
    } else if (kind == kindOs2) {
        const YUInt32 width = in.u32(), height = in.u32();
        Y_RETURN_IF_FAILED(takeDimensions(width, height, false, info));
    } else {
        const YInt32 width = in.i32(), height = in.i32();
        Y_RETURN_IF_FAILED(takeDimensions(width, height, true, info));
    }
    info.planes = static_cast<YInt32>(in.u16());
    info.bitsPerPixel = static_cast<YInt32>(in.u16());
    // Core headers have no fields after the depth; their compression, image size and colour counts
    // stay 0.
    if (kind == kindCore) return in.result();
    readCommonFields(in, h);
    if (kind == kindOs2) {
        readOs2Fields(in, h);
    } else if (kind == kindInfo) {
        // Bit-field masks follow a 40-byte header; a 56-byte header ends with them.
        if (h.storedCompression == 3) readMasks(in, info, info.headerSize == 56);
        else if (info.headerSize == 56) in.skip(16);
    } else {
        // These headers hold the masks whatever the compression, so they are read to keep the
        // position right. applyDefaultMasks overrides them for 16 and 32 bits without bit fields.
        readMasks(in, info, true);
        readColourSpaceFields(in, h);
    }
    return in.result();
}

// The file header, or the Windows 2.x bitmap's header when the stream starts with two
// zero bytes.
YResult readHeader(HYStream stream, FieldReader& in, Header& h)
{
    // A bitmap may begin anywhere in the stream, so its start is kept for turning offsets into
    // stream positions.
    YInt64 start = 0;
    Y_RETURN_IF_FAILED(YStreamGetPosition(stream, &start));
    const YUInt32 first = in.u8(), second = in.u8();
    Y_RETURN_IF_FAILED(in.result());
    YBmpInfo& info = h.info;
    // Presets reported for headers without these fields; version 4 replaces the first and version
    // 5 both.
    info.colourSpaceType = 2;
    info.intent = 8;
    if (first == 0 && second == 0) {
        info.headerKind = kindWindows2;
        info.width = in.u16();
        info.height = in.u16();
        info.rowBytes = in.u16();
        info.planes = static_cast<YInt32>(in.u8());
        info.bitsPerPixel = static_cast<YInt32>(in.u8());
        info.bottomUp = 1;
        // The rows follow the header directly, with no colour table between them.
        h.pixelDataPosition = start + windows2HeaderBytes;
        return in.result();
    }
    if (first != 'B' || second != 'M') return raise(Y_ERROR_FORMAT);
    info.fileSize = in.u32();
    info.hotspotX = static_cast<YInt32>(in.u16());
    info.hotspotY = static_cast<YInt32>(in.u16());
    info.pixelDataOffset = in.u32();
    Y_RETURN_IF_FAILED(in.result());
    // The stored offset counts from the bitmap's first byte: a bitmap at position 100 with offset
    // 54 has its pixels at 154.
    h.pixelDataPosition = start + info.pixelDataOffset;
    return readHeaderFields(in, h);
}

bool isOneOf(YUInt32 value, std::initializer_list<YUInt32> values)
{
    for (const YUInt32 v : values) {
        if (v == value) return true;
    }
    return false;
}

// The compression as reported, when the stored one suits the header kind and depth.
YResult reportCompression(const Header& h, YUInt32* pReported)
{
    const YInt32 kind = h.info.headerKind;
    const auto bits = static_cast<YUInt32>(h.info.bitsPerPixel);
    const bool windowsInfo = kind == kindInfo || kind == kindV4 || kind == kindV5;
    const auto anyCodedDepth = {0u, 1u, 4u, 8u, 16u, 24u, 32u};
    // Stays false for unknown numbers, and as the output may be set before the depth is refused,
    // it is valid only on success.
    bool accepted = false;
    switch (h.storedCompression) {
    // Windows 2.x and core headers store no compression, so their value is still 0 and they end up
    // here.
    case 0:
        *pReported = compressionNone;
        // Palette depths suit every header kind. 24 bits leave out Windows 2.x and OS/2 headers
        // longer than the core one, and 16 and 32 bits need an info header or later.
        accepted = isOneOf(bits, {1, 4, 8}) || (bits == 24 && kind >= kindCore && kind <= kindV5) ||
                   (isOneOf(bits, {16, 32}) && windowsInfo);
        break;
    case 1:
        *pReported = compressionRle8;
        accepted = bits == 8;
        break;
    case 2:
        *pReported = compressionRle4;
        accepted = bits == 4;
        break;
    case 3:
        *pReported = kind == kindOs2 ? compressionHuffman1D : compressionBitFields;
        // Stored 3 is Huffman coding of 1-bit pixels in an OS/2 header and bit fields in a Windows
        // one.
        accepted = kind == kindOs2 ? bits == 1 : isOneOf(bits, {16, 32});
        break;
    case 4:
        *pReported = kind == kindOs2 ? compressionRle24 : compressionJpeg;
        // Stored 4 likewise splits into 24-bit RLE and JPEG; for JPEG a depth of 0 is accepted
        // too.
        accepted = kind == kindOs2 ? bits == 24 : isOneOf(bits, anyCodedDepth);
        break;
    case 5:
        *pReported = compressionPng;
        accepted = windowsInfo && isOneOf(bits, anyCodedDepth);
        break;
    default:
        break;
    }
    return accepted ? Y_OK : raise(Y_ERROR_FORMAT);
}

// Bit fields count as uncompressed, because their size follows from the dimensions alone.
bool isCompressed(YUInt32 reported) { return reported != compressionNone && reported != compressionBitFields; }

// Row bytes and the number of pixel data bytes. Sizes are taken in 64 bits, and a row
// or image that does not fit 32 bits is no bitmap this reader takes.
YResult applySizeRules(YBmpInfo& info)
{
    const auto bits = static_cast<YUInt32>(info.bitsPerPixel);
    if (info.headerKind != kindWindows2) {
        // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, which round up to 3 units
        // of 32 bits, or 12 bytes. Windows 2.x headers store the row size themselves.
        const uint64_t rowBytes = (uint64_t{bits} * info.width + 31) / 32 * 4;
        if (rowBytes > UINT32_MAX) return raise(Y_ERROR_FORMAT);
        info.rowBytes = static_cast<YUInt32>(rowBytes);
    }
    const uint64_t expected = uint64_t{info.height} * info.rowBytes;
    if (expected > UINT32_MAX) return raise(Y_ERROR_FORMAT);
    const auto reported = static_cast<YUInt32>(info.compression);
    if (isCompressed(reported)) {
        // The length of compressed data cannot be computed, so the header must state it.
        if (info.imageSize == 0) return raise(Y_ERROR_FORMAT);
        // The file's length after the pixel data offset, when larger, bounds the data.
        const YInt64 rest = YInt64{info.fileSize} - YInt64{info.pixelDataOffset};
        // With a file size of 5000, an offset of 1078 and a stated size of 3000, the rest of 3922
        // is used. The signed 64-bit difference turns negative when the offset lies past the file
        // size, and the stated size then stays.
        if (info.fileSize != 0 && rest > YInt64{info.imageSize}) info.imageSize = static_cast<YUInt32>(rest);
        return Y_OK;
    }
    if (info.headerKind == kindWindows2) {
        // The stored row must hold all pixels: 10 pixels of 4 bits need at least 5 bytes.
        if (uint64_t{bits} * info.width > uint64_t{info.rowBytes} * 8) return raise(Y_ERROR_FORMAT);
        if (info.imageSize != 0 && info.imageSize != expected) return raise(Y_ERROR_FORMAT);
    }
    // For uncompressed rows the computed size takes the place of whatever the header stated.
    info.imageSize = static_cast<YUInt32>(expected);
    return Y_OK;
}

YResult applyColourRules(YBmpInfo& info)
{
    const auto bits = static_cast<YUInt32>(info.bitsPerPixel);
    if (bits < 16) {
        const YUInt32 maximum = 1u << bits;
        // Zero means a full table, 256 entries at 8 bits. This must come before the comparisons
        // below and before readColourTable, which uses the count.
        if (info.coloursUsed == 0) info.coloursUsed = maximum;
        if (info.coloursUsed > maximum) return raise(Y_ERROR_FORMAT);
    } else if (info.coloursUsed > 256) {
        return raise(Y_ERROR_FORMAT);
    }
    // The important colours are compared with the count after that default is applied, so 0 used
    // colours at 8 bits allow up to 256 important ones.
    return info.coloursImportant > info.coloursUsed ? raise(Y_ERROR_FORMAT) : Y_OK;
}

YResult checkColourSpace(YBmpInfo& info)
{
    // Other kinds keep the presets of readHeader.
    if (info.headerKind != kindV4 && info.headerKind != kindV5) return Y_OK;
    const bool v5 = info.headerKind == kindV5;
    // The stored type is replaced by its reported number, so this may run only once per header.
    switch (static_cast<YUInt32>(info.colourSpaceType)) {
    case spaceCalibrated: info.colourSpaceType = 0; break;
    case spaceWindows: info.colourSpaceType = 2; break;
    case spaceSrgb: info.colourSpaceType = 1; break;
    // Linked and embedded profiles are accepted only in version 5 headers.
    case spaceLinked: if (!v5) return raise(Y_ERROR_FORMAT); info.colourSpaceType = 100; break;
    case spaceEmbedded: if (!v5) return raise(Y_ERROR_FORMAT); info.colourSpaceType = 101; break;
    default: return raise(Y_ERROR_FORMAT);
    }
    if (v5 && !isOneOf(static_cast<YUInt32>(info.intent), {1, 2, 4, 8})) return raise(Y_ERROR_FORMAT);
    return Y_OK;
}

// The OS/2 fields and the hotspot, which OS/2 counts from the bottom row.
YResult checkOs2Fields(const Header& h, YBmpInfo& info)
{
    if (info.headerKind != kindOs2) return Y_OK;
    if (info.os2Units != 0 || h.os2Recording != 0 || info.os2ColourEncoding != 0 || info.os2Rendering > 3) return raise(Y_ERROR_FORMAT);
    // Rendering 1 limits the first size to 100 and leaves the second unchecked; the other
    // renderings bound the two sizes by the bitmap's width and height.
    if (info.os2Rendering == 1 ? info.os2Size1 > 100 : info.os2Size1 > info.width) return raise(Y_ERROR_FORMAT);
    if (info.os2Rendering != 1 && info.os2Size2 > info.height) return raise(Y_ERROR_FORMAT);
    // A hotspot of 0, 0 counts as none and is not turned over.
    if (info.hotspotX == 0 && info.hotspotY == 0) return Y_OK;
    // Recounts the row from the top: in a bitmap of 32 rows, a stored 5 becomes 32 - 5 - 1 = 26. A
    // stored row beyond the height turns negative and is refused below.
    const YInt64 y = info.bottomUp ? YInt64{info.height} - info.hotspotY - 1 : YInt64{info.hotspotY};
    if (info.hotspotX >= YInt64{info.width} || y < 0 || y >= YInt64{info.height}) return raise(Y_ERROR_FORMAT);
    info.hotspotY = static_cast<YInt32>(y);
    return Y_OK;
}

// Resolutions: 0 or negative means none in the Windows headers; OS/2 stores unsigned.
void applyResolutionRules(YBmpInfo& info)
{
    // An OS/2 value above the signed range looks negative in the field; it is left alone and
    // createImage casts it back to unsigned.
    if (info.headerKind == kindOs2) return;
    if (info.horzPixelsPerMetre < 0) info.horzPixelsPerMetre = 0;
    if (info.vertPixelsPerMetre < 0) info.vertPixelsPerMetre = 0;
}

// Without bit fields, 16- and 32-bit pixels have fixed masks and no alpha.
void applyDefaultMasks(YBmpInfo& info)
{
    // Bit fields keep the masks read from the file.
    if (info.compression == compressionBitFields) return;
    if (info.bitsPerPixel == 16) {
        info.redMask = 0x7C00, info.greenMask = 0x03E0, info.blueMask = 0x001F, info.alphaMask = 0;
    } else if (info.bitsPerPixel == 32) {
        info.redMask = 0xFF0000, info.greenMask = 0xFF00, info.blueMask = 0xFF, info.alphaMask = 0;
    }
}

YResult checkHeader(Header& h)
{
    YBmpInfo& info = h.info;
    if (info.planes != 1) return raise(Y_ERROR_FORMAT);
    YUInt32 reported = 0;
    // The reported compression comes first, since the size rules and the default masks both depend
    // on it.
    Y_RETURN_IF_FAILED(reportCompression(h, &reported));
    info.compression = static_cast<YInt32>(reported);
    Y_RETURN_IF_FAILED(applySizeRules(info));
    Y_RETURN_IF_FAILED(applyColourRules(info));
    Y_RETURN_IF_FAILED(checkColourSpace(info));
    Y_RETURN_IF_FAILED(checkOs2Fields(h, info));
    applyResolutionRules(info);
    applyDefaultMasks(info);
    return Y_OK;
}

YResult readColourTable(FieldReader& in, HYBinaryReader reader, Header& h, BlockHolder* pTable)
{
    YBmpInfo& info = h.info;
    if (info.headerKind == kindWindows2 || info.coloursUsed == 0) return Y_OK;
    // The reader stands after the last known field; the surplus of an oversized header lies
    // between that point and the table.
    in.skip(h.skippedHeaderBytes);
    Y_RETURN_IF_FAILED(in.result());
    // Core tables have 3-byte entries, the others 4. applyColourRules has limited the count to
    // 256, so the size is at most 1024 bytes.
    const YUInt32 size = info.coloursUsed * (info.headerKind == kindCore ? 3 : 4);
    void* table = nullptr;
    Y_RETURN_IF_FAILED(YMemAlloc(size, &table));
    pTable->reset(table);
    Y_RETURN_IF_FAILED(YBinaryReaderReadBytes(reader, table, size));
    // Set only once the table is read; createImage divides it by the count to get the entry size.
    info.colourTableSize = size;
    return Y_OK;
}

// The image for the header: indices get a palette of colours-used entries from the
// colour table; other formats no palette, whatever table the file has.
YResult createImage(const YBmpInfo& info, YPixelFormat format, const void* table, HYImage* pHImage)
{
    const bool indexed = isIndexed(format);
    // Windows 2.x bitmaps have a used count from applyColourRules but no table in the file, so
    // they get no palette.
    const YUInt32 paletteLength = indexed && info.headerKind != kindWindows2 ? info.coloursUsed : 0;
    const YSingle horz = resolutionFromPixelsPerMetre(static_cast<YUInt32>(info.horzPixelsPerMetre));
    const YSingle vert = resolutionFromPixelsPerMetre(static_cast<YUInt32>(info.vertPixelsPerMetre));
    HYImage image = nullptr;
    // An empty bitmap still gets an image of at least one pixel each way, while info keeps the 0.
    // readPixels clears such an image.
    Y_RETURN_IF_FAILED(YImageCreateEx(format, nullptr, nullptr, nullptr, paletteLength, std::max(info.width, 1u),
                                      std::max(info.height, 1u), 0, horz, vert, &image));
    if (paletteLength != 0) {
        // 768 bytes for 256 colours give 3, 1024 give 4. A palette length above 0 means the
        // divisor is not 0.
        const YUInt32 entryBytes = info.colourTableSize / info.coloursUsed;
        const auto* in = static_cast<const YByte*>(table);
        auto* out = static_cast<YByte*>(imageOf(image)->palette);
        for (YUInt32 i = 0; i < paletteLength; ++i, in += entryBytes, out += 3) {
            // Entries are stored blue first and the palette takes red first; a fourth byte is
            // passed over.
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    *pHImage = image;
    return Y_OK;
}

YResult readPixels(HYBinaryReader reader, const Header& h, const ChannelMasks& masks, YImage& image)
{
    const YBmpInfo& info = h.info;
    // Nothing is read for an empty bitmap; the pixels that createImage added are set to zero
    // instead.
    if (info.width == 0 || info.height == 0) {
        YUInt32 size = 0;
        Y_RETURN_IF_FAILED(YImageGetSize(&image.base, &size));
        return YMemFill(image.planes[0], 0, size);
    }
    // Seeks to the absolute position, so it does not matter where the header or colour table
    // ended.
    Y_RETURN_IF_FAILED(YBinaryReaderSeek(reader, h.pixelDataPosition, ysoBegin));
    PixelData data;
    data.size = info.imageSize;
    data.bitsPerPixel = static_cast<YUInt32>(info.bitsPerPixel);
    data.compression = static_cast<YUInt32>(info.compression);
    data.masks = masks;
    data.bottomUp = info.bottomUp != 0;
    data.rowBytes = info.rowBytes;
    data.complementAlpha = true;
    return decodePixels(reader, data, image);
}

// Everything one read owns until it hands out the image and the colour table.
struct ReadJob {
    HYBinaryReader reader = nullptr;
    ImageHolder image;
    BlockHolder colourTable;
    // The body runs before the members are destroyed, so the reader goes first, then the colour
    // table and the image unless they were released.
    ~ReadJob() { YObjectFree(reader); }
};

} // namespace

YResult readBitmap(HYStream hStream, YBmpInfo* pInfo, HYImage* pHImage)
{
    if (hStream == nullptr || pHImage == nullptr) return raise(Y_ERROR_ARGUMENT_NULL);
    ReadJob job;
    Y_RETURN_IF_FAILED(YBinaryReaderCreate(hStream, Y_FALSE, yboLittleEndian, &job.reader));
    FieldReader in(job.reader);
    // Filled in stages: readHeader stores what the stream holds, and checkHeader turns it into
    // reported values that the steps below rely on.
    Header h;
    Y_RETURN_IF_FAILED(readHeader(hStream, in, h));
    Y_RETURN_IF_FAILED(checkHeader(h));
    YBmpInfo& info = h.info;
    // Has to follow the header without any seek in between, since the table is read from where the
    // fields ended.
    Y_RETURN_IF_FAILED(readColourTable(in, job.reader, h, &job.colourTable));
    ChannelMasks masks;
    const auto bits = static_cast<YUInt32>(info.bitsPerPixel);
    Y_RETURN_IF_FAILED(analyseMasks(bits, info.redMask, info.greenMask, info.blueMask, info.alphaMask, &masks));
    YPixelFormat format = 0;
    // No alpha is taken from the palette and none is premultiplied; an alpha channel comes only
    // from the alpha mask.
    Y_RETURN_IF_FAILED(choosePixelFormat(bits, masks, false, false, &format));
    HYImage image = nullptr;
    Y_RETURN_IF_FAILED(createImage(info, format, job.colourTable.get(), &image));
    // The job owns the image before any pixels are decoded, so a failed decode frees it.
    job.image.reset(image);
    Y_RETURN_IF_FAILED(readPixels(job.reader, h, masks, *imageOf(image)));
    if (pInfo != nullptr) {
        // The caller takes over the table only now that nothing can fail any more; without pInfo
        // it is freed with the job.
        info.colourTable = job.colourTable.release();
        *pInfo = info;
    }
    *pHImage = job.image.release();
    return Y_OK;
}

} // namespace y::images::bmpCodec
