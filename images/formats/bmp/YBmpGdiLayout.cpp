// The checks of a GDI bitmap's reported fields: the BITMAP alone for a device-dependent
// bitmap, and the information header against it for a DIB section.
#include "core/YCheck.h"
#include "images/formats/bmp/YBmpGdiInternal.h"

#include <cstdint>

namespace y::images::bmpCodec {

namespace {

// Depth, default masks and colour count, and the word-aligned row the width bytes must
// hold; sizes in 64 bits, and data that does not fit 32 bits is refused.
YResult describeBitmap(const gdi::BITMAP& bm, GdiBitmapLayout& layout)
{
    // Negative values must go before the casts to unsigned below, which would turn them into huge
    // sizes.
    if (bm.bmType != 0 || bm.bmWidth < 0 || bm.bmHeight < 0 || bm.bmWidthBytes < 0 || bm.bmPlanes != 1) {
        return raise(Y_ERROR_FORMAT);
    }
    const YUInt32 bits = bm.bmBitsPixel;
    switch (bits) {
    // Full tables of 2, 16 or 256 entries; a section's header may lower the count later.
    case 1: case 4: case 8: layout.colourCount = 1u << bits; break;
    // Five bits per channel with the top bit unused. A section with bit fields replaces these
    // masks in describeSection.
    case 16: layout.redMask = 0x7C00, layout.greenMask = 0x03E0, layout.blueMask = 0x001F; break;
    case 24: break;
    case 32: layout.redMask = 0xFF0000, layout.greenMask = 0xFF00, layout.blueMask = 0xFF; break;
    default: return raise(Y_ERROR_FORMAT);
    }
    // Three pixels of 24 bits are 72 bits, rounded up to 5 words or 10 bytes. A section's row of
    // 12 bytes passes as well, since the width bytes need only be large enough.
    const uint64_t wordAlignedRow = (uint64_t{bits} * static_cast<uint64_t>(bm.bmWidth) + 15) / 16 * 2;
    // Both factors are below 2^31, so the product cannot overflow 64 bits.
    const uint64_t dataSize = static_cast<uint64_t>(bm.bmHeight) * static_cast<uint64_t>(bm.bmWidthBytes);
    if (static_cast<uint64_t>(bm.bmWidthBytes) < wordAlignedRow || dataSize > UINT32_MAX) {
        return raise(Y_ERROR_FORMAT);
    }
    layout.width = static_cast<YUInt32>(bm.bmWidth);
    layout.height = static_cast<YUInt32>(bm.bmHeight);
    layout.bitsPerPixel = bits;
    layout.rowBytes = static_cast<YUInt32>(bm.bmWidthBytes);
    layout.dataSize = static_cast<YUInt32>(dataSize);
    return Y_OK;
}

bool isOneOf(YUInt32 value, std::initializer_list<YUInt32> values)
{
    for (const YUInt32 v : values) {
        if (v == value) return true;
    }
    return false;
}

// The section's compression as files report it, with the depths each one takes.
YResult reportSectionCompression(YUInt32 stored, YUInt32 bits, YUInt32* pReported)
{
    // Stays false for numbers the switch does not know. The output may be written even when the
    // depth is then refused, so it counts only on success.
    bool accepted = false;
    switch (stored) {
    case 0: *pReported = compressionNone; accepted = isOneOf(bits, {1, 4, 8, 16, 24, 32}); break;
    case 1: *pReported = compressionRle8; accepted = bits == 8; break;
    case 2: *pReported = compressionRle4; accepted = bits == 4; break;
    case 3: *pReported = compressionBitFields; accepted = bits == 16 || bits == 32; break;
    // Stored and reported numbers part here: stored 4 is reported as 5 and stored 5 as 7, because
    // the reported 4 and 6 stand for the Huffman and 24-bit RLE codings.
    case 4: *pReported = compressionJpeg; accepted = isOneOf(bits, {0, 1, 4, 8, 16, 24, 32}); break;
    case 5: *pReported = compressionPng; accepted = isOneOf(bits, {0, 1, 4, 8, 16, 24, 32}); break;
    default: break;
    }
    return accepted ? Y_OK : raise(Y_ERROR_FORMAT);
}

YResult applySectionSizes(const gdi::BITMAPINFOHEADER& h, GdiBitmapLayout& layout)
{
    const bool uncompressed = layout.compression == compressionNone || layout.compression == compressionBitFields;
    // A size of 0 is allowed only where it follows from the rows; compressed data has no other
    // source for its length.
    if (h.biSizeImage == 0) return uncompressed ? Y_OK : raise(Y_ERROR_FORMAT);
    // For plain rows a stated size must match exactly: 3 rows of 32 width bytes take 96 and
    // nothing else.
    if (uncompressed) return h.biSizeImage == layout.dataSize ? Y_OK : raise(Y_ERROR_FORMAT);
    // Compressed data replaces the height times width bytes computed by describeBitmap.
    layout.dataSize = h.biSizeImage;
    return Y_OK;
}

YResult applySectionColours(const gdi::BITMAPINFOHEADER& h, GdiBitmapLayout& layout)
{
    // This limit holds at every depth, so the table fetched later has at most 256 entries.
    if (h.biClrUsed > 256) return raise(Y_ERROR_FORMAT);
    if (h.biClrUsed != 0) {
        // At 4 bits, 10 used colours shorten the table to 10 entries and 17 are refused. Depth 8
        // needs no test of its own, as the limit of 256 above is its full table.
        if (layout.bitsPerPixel < 8 && h.biClrUsed > layout.colourCount) return raise(Y_ERROR_FORMAT);
        layout.colourCount = h.biClrUsed;
    }
    // Compared after the used count has been applied; a 24-bit section with no used colours must
    // therefore have no important ones.
    return h.biClrImportant > layout.colourCount ? raise(Y_ERROR_FORMAT) : Y_OK;
}

YSingle resolutionOf(gdi::LONG pixelsPerMetre)
{
    return resolutionFromPixelsPerMetre(pixelsPerMetre > 0 ? static_cast<YUInt32>(pixelsPerMetre) : 0);
}

YResult describeSection(const gdi::DIBSECTION& section, GdiBitmapLayout& layout)
{
    const gdi::BITMAPINFOHEADER& h = section.dsBmih;
    // Widened so that negating the lowest 32-bit height cannot overflow.
    const YInt64 height = h.biHeight;
    // The header's sign gives the row order, while the BITMAP holds the plain height: -20 agrees
    // with 20 and means top-down rows. A height of 0 agrees through the second test.
    const bool heightAgrees = (height > 0 && height == layout.height) || -height == YInt64{layout.height};
    if (h.biSize != 40 || h.biWidth < 0 || static_cast<YUInt32>(h.biWidth) != layout.width || !heightAgrees ||
        h.biPlanes != 1 || h.biBitCount != layout.bitsPerPixel) {
        return raise(Y_ERROR_FORMAT);
    }
    layout.bottomUp = height > 0;
    Y_RETURN_IF_FAILED(reportSectionCompression(h.biCompression, h.biBitCount, &layout.compression));
    // Only bit fields take the section's own masks; otherwise the defaults set by describeBitmap
    // stand.
    if (layout.compression == compressionBitFields) {
        layout.redMask = section.dsBitfields[0];
        layout.greenMask = section.dsBitfields[1];
        layout.blueMask = section.dsBitfields[2];
    }
    // Needs the compression set above, which decides whether a size of 0 is allowed and which size
    // counts.
    Y_RETURN_IF_FAILED(applySectionSizes(h, layout));
    layout.horzResolution = resolutionOf(h.biXPelsPerMeter);
    layout.vertResolution = resolutionOf(h.biYPelsPerMeter);
    return applySectionColours(h, layout);
}

} // namespace

YResult describeGdiBitmap(const gdi::DIBSECTION& section, bool isSection, GdiBitmapLayout* pLayout)
{
    // Filled locally and copied out at the end, so a refused bitmap leaves the caller's layout as
    // it was. Compression, row order and resolution keep their defaults unless the bitmap is a
    // section.
    GdiBitmapLayout layout;
    Y_RETURN_IF_FAILED(describeBitmap(section.dsBm, layout));
    // A device-dependent bitmap's rows run top-down and it knows no resolution.
    if (isSection) Y_RETURN_IF_FAILED(describeSection(section, layout));
    *pLayout = layout;
    return Y_OK;
}

} // namespace y::images::bmpCodec
