// Writing: the headers and colour table that a destination takes, then the rows, each
// converted from the image by the conversion engine and packed into the kind's layout.
#include "core/YCheck.h"
#include "core/YMemory.h"
#include "images/formats/bmp/YBmpInternal.h"
#include "images/pixels/YPalette.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

namespace y::images::bmpCodec {

namespace {

// Turns an image into BMP bytes in two stages that share one WriteJob. prepareWriting fills the
// job with layout, masks, row sizes, colour table and converter, and writes the headers the
// destination wants; writeRows then pulls converted rows out of that job, packs them and writes
// them. writeBitmap runs both stages for a whole file on a stream. The stages cannot be swapped,
// since writeRows relies on the converter and row size that preparation stores.
constexpr YUInt32 fileHeaderSize = 14;
constexpr YUInt32 infoHeaderSize = 40;
constexpr YUInt32 v4HeaderSize = 108;
constexpr YUInt32 maskFieldsSize = 12;
constexpr YUInt32 colourSpaceWindows = 0x57696E20; // "Win "

// What the headers hold besides the job's fields.
struct HeaderFields {
    YUInt32 headerSize = 0;
    YUInt32 pixelDataOffset = 0;
    YUInt32 fileSize = 0;
    YInt32 horzPixelsPerMetre = 0;
    YInt32 vertPixelsPerMetre = 0;
};

// Row bytes and image size in 64 bits: a caller's stride must hold a packed row (-10);
// sizes the header's 32-bit fields cannot hold give -6.
YResult sizeRows(const YImage& image, YUInt32 bits, YUInt32 stride, WriteJob& job)
{
    // Both sizes are taken in 64 bits because width times bits can exceed 32. A width of 5 at 24
    // bits packs into 15 bytes, and the default row rounds up to whole 32-bit units: (120 + 31) /
    // 32 * 4 = 16.
    const uint64_t packedRow = (uint64_t{image.width} * bits + 7) / 8;
    uint64_t rowBytes = (uint64_t{image.width} * bits + 31) / 32 * 4;
    if (stride != 0) {
        if (stride < packedRow) return raise(Y_ERROR_ARGUMENT);
        rowBytes = stride;
    }
    const uint64_t imageSize = rowBytes * image.height;
    // Checked before the casts below, which would otherwise silently drop the high bits.
    if (rowBytes > UINT32_MAX || imageSize > UINT32_MAX) return raise(Y_ERROR_NOT_SUPPORTED);
    job.rowBytes = static_cast<YUInt32>(rowBytes);
    job.imageSize = static_cast<YUInt32>(imageSize);
    return Y_OK;
}

// Derives the table for indexed targets from the image's own format and palette, and hands it to
// the job. Other targets return early and leave the job's table and count untouched. Both
// headerFieldsOf and makeConverter read the count, so this has to run before them.
YResult makeColourTable(const YImage& image, WriteJob& job)
{
    const YPixelFormat target = job.layout.targetFormat;
    if (!isIndexed(target)) return Y_OK;
    void* table = nullptr;
    YBool given = Y_FALSE;
    Y_RETURN_IF_FAILED(YPaletteConvert(target, nullptr, nullptr, nullptr, 0, image.pixelFormat, image.minValue,
                                       image.maxValue, image.palette, image.paletteLength, &table, &job.colourCount,
                                       &given));
    job.colourTable.reset(table);
    job.colourTableHasAlpha = alphaKindOf(target) != alphaNone;
    return Y_OK;
}

// A converter from the image's rows to one row in the target format; bottom-up output
// walks the image from its last row up.
YResult makeConverter(const YImage& image, bool bottomUp, WriteJob& job)
{
    const YPixelFormat target = job.layout.targetFormat;
    YUInt32 convertedBytes = 0;
    Y_RETURN_IF_FAILED(minimalRowSize(target, image.width, &convertedBytes));
    void* row = nullptr;
    // Holds one row in the target format, before packing. The job owns it because the converter is
    // given its address here and writes to it later, during writeRows.
    Y_RETURN_IF_FAILED(YMemAllocZeroed(convertedBytes, &row));
    job.convertedRow.reset(row);
    const void* sourcePlanes[maxPlaneCount] = {};
    const YUInt32 planeCount = planeCountOf(image.pixelFormat);
    // With 3 rows and a stride of 16, bottom-up output starts at byte 32 and steps by -16, so the
    // rows are read in the order 2, 1, 0. The row order is thus settled here, and writeRows needs
    // no notion of direction.
    const size_t lastRowOffset = size_t{image.height - 1} * image.stride;
    for (YUInt32 k = 0; k < planeCount; ++k) {
        sourcePlanes[k] = static_cast<const YByte*>(image.planes[k]) + (bottomUp ? lastRowOffset : 0);
    }
    const YInt64 sourceStride = bottomUp ? -YInt64{image.stride} : YInt64{image.stride};
    void* const targetPlanes[] = {row};
    YPixelConverter* converter = nullptr;
    // The target stride is 0, so each converted row lands in the same buffer and replaces the one
    // before it.
    Y_RETURN_IF_FAILED(YPixelConverterCreate(target, nullptr, nullptr, job.colourTable.get(), job.colourCount,
                                             targetPlanes, 0, image.pixelFormat, image.minValue, image.maxValue,
                                             image.palette, image.paletteLength, sourcePlanes, sourceStride,
                                             image.width, Y_FALSE, &converter));
    job.converter.reset(converter);
    return Y_OK;
}

// Needs job.imageSize from sizeRows and job.colourCount from makeColourTable, so it runs after
// both. The output is assigned on success and left alone on failure.
YResult headerFieldsOf(const YImage& image, const WriteJob& job, HeaderFields* pFields)
{
    HeaderFields fields;
    const bool bitFields = job.layout.compression == compressionBitFields;
    fields.headerSize = job.layout.alphaMask != 0 ? v4HeaderSize : infoHeaderSize;
    // A 256-colour table gives 14 + 40 + 1024 = 1078. Bit fields without alpha give 14 + 40 + 12 =
    // 66, as the masks follow the short header; with alpha they are part of the 108-byte header
    // and must not be counted twice, giving 122.
    const uint64_t offset = uint64_t{fileHeaderSize} + fields.headerSize + uint64_t{4} * job.colourCount +
                            (bitFields && fields.headerSize == infoHeaderSize ? maskFieldsSize : 0);
    const uint64_t fileSize = offset + job.imageSize;
    if (fileSize > UINT32_MAX) return raise(Y_ERROR_NOT_SUPPORTED);
    fields.pixelDataOffset = static_cast<YUInt32>(offset);
    fields.fileSize = static_cast<YUInt32>(fileSize);
    fields.horzPixelsPerMetre = pixelsPerMetreFromResolution(image.horzResolution);
    fields.vertPixelsPerMetre = pixelsPerMetreFromResolution(image.vertResolution);
    *pFields = fields;
    return Y_OK;
}

// Collects writes and keeps the first failure.
class FieldWriter {
public:
    explicit FieldWriter(HYBinaryWriter writer) : writer_(writer) {}
    void u8(YUInt32 value) { put(YBinaryWriterWriteByte(writer_, static_cast<YByte>(value))); }
    void u16(YUInt32 value) { put(YBinaryWriterWriteUInt16(writer_, static_cast<YUInt16>(value))); }
    void u32(YUInt32 value) { put(YBinaryWriterWriteUInt32(writer_, value)); }
    void i32(YInt32 value) { put(YBinaryWriterWriteInt32(writer_, value)); }
    YResult result() const { return result_; }

private:
    void put(YResult result)
    {
        // Later writes are still issued after a failure, but their results no longer count. The
        // header functions can therefore write field after field and leave one check of result()
        // to the end.
        if (result_ >= 0) result_ = result;
    }
    HYBinaryWriter writer_;
    YResult result_ = Y_OK;
};

void writeFileHeader(FieldWriter& out, const HeaderFields& fields)
{
    out.u8('B');
    out.u8('M');
    out.u32(fields.fileSize);
    out.u16(0);
    out.u16(0);
    out.u32(fields.pixelDataOffset);
}

void writeInfoHeader(FieldWriter& out, const WriteJob& job, const HeaderFields& fields, bool bottomUp)
{
    const KindLayout& layout = job.layout;
    out.u32(fields.headerSize);
    out.i32(static_cast<YInt32>(job.width));
    // A negative height is how the format marks rows stored from the top down.
    out.i32(bottomUp ? static_cast<YInt32>(job.height) : -static_cast<YInt32>(job.height));
    out.u16(1);
    out.u16(layout.bitsPerPixel);
    out.u32(layout.compression);
    out.u32(0); // image size, which uncompressed rows do not need
    out.i32(fields.horzPixelsPerMetre);
    out.i32(fields.vertPixelsPerMetre);
    out.u32(job.colourCount);
    out.u32(0);
    // The same 12 bytes serve both headers: after a 40-byte header they stand as separate mask
    // fields, while in the longer one they are the fields at offset 40.
    if (layout.compression == compressionBitFields) {
        out.u32(layout.redMask);
        out.u32(layout.greenMask);
        out.u32(layout.blueMask);
    }
    // Together with the three masks above, these fields fill the declared size: 40 + 12 + 4 + 4 +
    // 12 * 4 = 108. Adding or dropping one would shift the colour table and pixels away from
    // pixelDataOffset.
    if (fields.headerSize == v4HeaderSize) {
        out.u32(layout.alphaMask);
        out.u32(colourSpaceWindows);
        for (int i = 0; i < 9 + 3; ++i) out.u32(0); // endpoints and gammas
    }
}

// Entries blue, green, red, then 255 - alpha for tables with alpha, else 0.
void writeColourTable(FieldWriter& out, const WriteJob& job)
{
    const auto* entry = static_cast<const YByte*>(job.colourTable.get());
    // Table entries in memory are packed as 3 or 4 bytes, red first, while the file takes 4 bytes
    // for either kind. That is why headerFieldsOf counts 4 per colour.
    const YUInt32 entryBytes = job.colourTableHasAlpha ? 4 : 3;
    for (YUInt32 i = 0; i < job.colourCount; ++i, entry += entryBytes) {
        out.u8(entry[2]);
        out.u8(entry[1]);
        out.u8(entry[0]);
        out.u8(job.colourTableHasAlpha ? 255 - entry[3] : 0);
    }
}

// Keeps the top bits of an 8-bit value and moves them to the mask's place: 200 in a 5-bit channel
// at shift 10 becomes 25, then 25600. The channel may have at most 8 bits, or the right shift
// count would wrap below zero. An empty channel adds nothing.
YUInt32 packChannel(YUInt32 value, const ChannelMask& channel)
{
    return channel.bits == 0 ? 0 : (value >> (8 - channel.bits)) << channel.shift;
}

void packMaskedRow(const WriteJob& job, bool complementAlpha, YByte* out)
{
    const auto* in = static_cast<const YByte*>(job.convertedRow.get());
    // The converted row has a fourth byte per pixel exactly when the layout has an alpha mask;
    // this step must agree with the target format or the pixels drift apart.
    const YUInt32 inBytes = job.layout.alphaMask != 0 ? 4 : 3;
    const YUInt32 outBytes = job.layout.bitsPerPixel / 8;
    for (YUInt32 x = 0; x < job.width; ++x, in += inBytes, out += outBytes) {
        YUInt32 value = packChannel(in[0], job.masks.red) | packChannel(in[1], job.masks.green) |
                        packChannel(in[2], job.masks.blue);
        // Complemented, an opaque 255 is stored as 0, the convention decodeRow's masked path
        // undoes when its complementAlpha is set.
        if (inBytes == 4) value |= packChannel(complementAlpha ? 255 - in[3] : in[3], job.masks.alpha);
        // Written low byte first by shifting, so the result does not depend on the host's byte
        // order.
        for (YUInt32 i = 0; i < outBytes; ++i) out[i] = static_cast<YByte>(value >> (8 * i));
    }
}

// Fills the packed part of the row and leaves any bytes after it untouched. sizeRows guarantees
// that job.rowBytes covers that part.
void packRow(const WriteJob& job, bool complementAlpha, YByte* out)
{
    const YUInt32 bits = job.layout.bitsPerPixel;
    if (bits == 16 || bits == 32) return packMaskedRow(job, complementAlpha, out);
    const size_t bytes = (size_t{job.width} * bits + 7) / 8;
    std::copy_n(static_cast<const YByte*>(job.convertedRow.get()), bytes, out);
    if (bits == 24) {
        // The file stores blue first. The swap works on the output copy, so the converter's row
        // stays as it was.
        for (YUInt32 x = 0; x < job.width; ++x) std::swap(out[3 * size_t{x}], out[3 * size_t{x} + 2]);
    }
}

} // namespace

// The order of steps matters: layout, then masks and sizes, then the colour table, whose count the
// header offsets and the converter need. A failure can leave the job partly filled, so it must not
// go on to writeRows.
YResult prepareWriting(HYImage hImage, const YBmpWriteInfo& settings, YUInt32 stride, HYBinaryWriter writer,
                       Headers headers, WriteJob* pJob)
{
    WriteJob& job = *pJob;
    Y_RETURN_IF_FAILED(kindLayout(settings.pixelKind, &job.layout));
    const KindLayout& layout = job.layout;
    Y_RETURN_IF_FAILED(analyseMasks(layout.bitsPerPixel, layout.redMask, layout.greenMask, layout.blueMask,
                                    layout.alphaMask, &job.masks));
    const YImage& image = *imageOf(hImage);
    job.width = image.width;
    job.height = image.height;
    Y_RETURN_IF_FAILED(sizeRows(image, layout.bitsPerPixel, stride, job));
    HeaderFields fields;
    Y_RETURN_IF_FAILED(makeColourTable(image, job));
    Y_RETURN_IF_FAILED(headerFieldsOf(image, job, &fields));
    Y_RETURN_IF_FAILED(makeConverter(image, settings.bottomUp != 0, job));
    // Without headers the writer is not touched, yet the job is complete and the size limits above
    // have been applied.
    if (headers == Headers::none) return Y_OK;
    FieldWriter out(writer);
    if (headers == Headers::fileInfoAndColourTable) writeFileHeader(out, fields);
    writeInfoHeader(out, job, fields, settings.bottomUp != 0);
    writeColourTable(out, job);
    return out.result();
}

// Takes no row index: the converter keeps its own place in the image, so a prepared job yields its
// rows once.
YResult writeRows(WriteJob& job, bool complementAlpha, HYBinaryWriter writer)
{
    void* buffer = nullptr;
    // Zeroed once and reused, so the padding after each packed row stays 0. Unlike decodeRows,
    // which may read a short last row, this writes full rows throughout, matching the file size in
    // the header.
    Y_RETURN_IF_FAILED(YMemAllocZeroed(job.rowBytes, &buffer));
    const BlockHolder row(buffer);
    for (YUInt32 y = 0; y < job.height; ++y) {
        Y_RETURN_IF_FAILED(YPixelConverterConvertRow(job.converter.get()));
        packRow(job, complementAlpha, static_cast<YByte*>(buffer));
        Y_RETURN_IF_FAILED(YBinaryWriterWriteBytes(writer, buffer, job.rowBytes));
    }
    return Y_OK;
}

YResult writeBitmap(HYImage hImage, const YBmpWriteInfo& settings, HYStream hStream)
{
    HYBinaryWriter writer = nullptr;
    Y_RETURN_IF_FAILED(YBinaryWriterCreate(hStream, Y_FALSE, yboLittleEndian, &writer));
    const std::unique_ptr<YObject, ObjectFree> writerHolder(writer);
    WriteJob job;
    // A stride of 0 selects rows padded to 4 bytes. Passing true below complements alpha in the
    // pixels, as writeColourTable does for its entries.
    Y_RETURN_IF_FAILED(prepareWriting(hImage, settings, 0, writer, Headers::fileInfoAndColourTable, &job));
    return writeRows(job, true, writer);
}

} // namespace y::images::bmpCodec
