// Images to and from GDI bitmaps: a bitmap's fields are checked as a file's header is,
// its pixels decoded by the row decoder straight from the bitmap's bits; a new DIB
// section is described by the header block the file writer makes and filled by the
// same row writer. Alpha in sections is stored complemented, as in files.
#include "core/YCheck.h"
#include "core/YMemory.h"
#include "core/YMemoryStream.h"
#include "images/formats/bmp/YBmpGdiInternal.h"

#include <memory>

namespace {

using namespace y;
using namespace y::images;
using namespace y::images::bmpCodec;


// The failed GDI call's error, recorded with the call's name.
YResult raiseGdiError(const char* call) { return raiseWin32(gdi::GetLastError(), call); }

constexpr gdi::RGBQUAD* asEntries(void* block) { return static_cast<gdi::RGBQUAD*>(block); }

// The section's colour table through a memory DC that holds the bitmap only for the
// fetch; the caller's bitmap is deselected again and the DC deleted on every path.
YResult fetchColourTable(HBITMAP hBitmap, YUInt32 count, BlockHolder* pTable)
{
    // The holder takes the block before the first GDI call, so every early return below leaves the
    // table in the caller's ownership.
    void* table = nullptr;
    Y_RETURN_IF_FAILED(YMemAlloc(size_t{count} * sizeof(gdi::RGBQUAD), &table));
    pTable->reset(table);
    const HDC dc = gdi::CreateCompatibleDC(nullptr);
    if (dc == nullptr) return raiseGdiError("CreateCompatibleDC");
    // GetDIBColorTable reads from the section currently selected into a DC, hence the memory DC
    // and this selection.
    const HGDIOBJ previous = gdi::SelectObject(dc, hBitmap);
    if (previous == nullptr || previous == gdi::HGDI_ERROR) {
        // The error is recorded before DeleteDC, which could replace the thread's last error.
        const YResult result = raiseGdiError("SelectObject");
        gdi::DeleteDC(dc);
        return result;
    }
    const gdi::UINT fetched = gdi::GetDIBColorTable(dc, 0, count, asEntries(table));
    // The result is settled before the clean-up calls for the same reason. No entries at all is a
    // GDI error; a short fetch, such as 16 entries of 256, has no GDI error to report and gives
    // Y_ERROR_FAILED.
    const YResult result = fetched == 0       ? raiseGdiError("GetDIBColorTable")
                           : fetched != count ? raise(Y_ERROR_FAILED)
                                              : Y_OK;
    // The bitmap must leave the DC before the DC goes, so the object that was selected first is
    // put back.
    gdi::SelectObject(dc, previous);
    gdi::DeleteDC(dc);
    return result;
}

// The image the bitmap loads as: indices carry the colour table as their palette;
// other formats take no palette, whatever table the section has.
YResult createImage(const GdiBitmapLayout& layout, const ChannelMasks& masks, const void* table, HYImage* pHImage)
{
    YPixelFormat format = 0;
    Y_RETURN_IF_FAILED(choosePixelFormat(layout.bitsPerPixel, masks, false, false, &format));
    // A 24-bit section may report used colours too; its table is then fetched but gives no palette
    // entries here.
    const YUInt32 paletteLength = isIndexed(format) ? layout.colourCount : 0;
    HYImage image = nullptr;
    Y_RETURN_IF_FAILED(YImageCreateEx(format, nullptr, nullptr, nullptr, paletteLength, layout.width, layout.height,
                                      0, layout.horzResolution, layout.vertResolution, &image));
    const auto* in = static_cast<const gdi::RGBQUAD*>(table);
    auto* out = static_cast<YByte*>(imageOf(image)->palette);
    // Entries are stored blue, green, red, reserved and the palette takes three bytes as red,
    // green, blue: 10, 20, 30, 0 becomes 30, 20, 10. With a length of 0 neither pointer is
    // touched, so the table may be null.
    for (YUInt32 i = 0; i < paletteLength; ++i, out += 3) {
        out[0] = in[i].rgbRed;
        out[1] = in[i].rgbGreen;
        out[2] = in[i].rgbBlue;
    }
    *pHImage = image;
    return Y_OK;
}

// A device-dependent bitmap's rows, copied once.
YResult copyBitmapBits(HBITMAP hBitmap, YUInt32 dataSize, BlockHolder* pBits)
{
    void* bits = nullptr;
    Y_RETURN_IF_FAILED(YMemAlloc(dataSize, &bits));
    pBits->reset(bits);
    const gdi::LONG copied = gdi::GetBitmapBits(hBitmap, static_cast<gdi::LONG>(dataSize), bits);
    if (copied == 0) return raiseGdiError("GetBitmapBits");
    // Fewer bytes than asked for is a failure, as the decoder would otherwise read rows that were
    // never filled.
    return static_cast<YUInt32>(copied) == dataSize ? Y_OK : raise(Y_ERROR_FAILED);
}

// Hands the checked layout to the row decoder. The size is height times width bytes for
// uncompressed rows and the header's image size for compressed ones.
PixelData pixelDataOf(const GdiBitmapLayout& layout, const ChannelMasks& masks)
{
    PixelData data;
    data.size = layout.dataSize;
    data.bitsPerPixel = layout.bitsPerPixel;
    data.compression = layout.compression;
    data.masks = masks;
    data.bottomUp = layout.bottomUp;
    data.rowBytes = layout.rowBytes;
    data.complementAlpha = true;
    return data;
}

// Describes the bitmap first, then fetches the table, creates the image and decodes into it. The
// caller's handle is written last, so it is untouched on failure.
YResult loadBitmap(HBITMAP hBitmap, HYImage* pHImage)
{
    gdi::DIBSECTION section{};
    // GetObjectW returns the number of bytes it filled, and that alone tells a DIB section from a
    // device-dependent bitmap, for which only the leading BITMAP is filled.
    const int filled = gdi::GetObjectW(hBitmap, sizeof(section), &section);
    if (filled == 0) return raiseGdiError("GetObjectW");
    // Handles to other GDI objects, such as fonts, fill another size and are refused here.
    if (filled != int{sizeof(gdi::BITMAP)} && filled != int{sizeof(gdi::DIBSECTION)}) {
        return raise(Y_ERROR_NOT_SUPPORTED);
    }
    const bool isSection = filled == int{sizeof(gdi::DIBSECTION)};
    GdiBitmapLayout layout;
    Y_RETURN_IF_FAILED(describeGdiBitmap(section, isSection, &layout));
    BlockHolder colourTable;
    // The count is set for depths 1, 4 and 8, so device-dependent bitmaps of these depths,
    // monochrome ones included, are refused before anything is allocated.
    if (layout.colourCount != 0) {
        if (!isSection) return raise(Y_ERROR_NOT_SUPPORTED, L"Retreival of BITMAP palette is not supported");
        Y_RETURN_IF_FAILED(fetchColourTable(hBitmap, layout.colourCount, &colourTable));
    }
    ChannelMasks masks;
    // The alpha mask is passed as 0, so 32-bit bitmaps load as RGB without an alpha channel.
    Y_RETURN_IF_FAILED(
        analyseMasks(layout.bitsPerPixel, layout.redMask, layout.greenMask, layout.blueMask, 0, &masks));
    HYImage image = nullptr;
    Y_RETURN_IF_FAILED(createImage(layout, masks, colourTable.get(), &image));
    // From here a failed copy or decode frees the image through the holder.
    ImageHolder holder(image);
    BlockHolder copiedBits;
    if (!isSection) Y_RETURN_IF_FAILED(copyBitmapBits(hBitmap, layout.dataSize, &copiedBits));
    // A section's bits are read in place; the copy for the other kind stays alive in its holder
    // until the decoder returns.
    const void* bits = isSection ? section.dsBm.bmBits : copiedBits.get();
    Y_RETURN_IF_FAILED(decodePixelsFromMemory(bits, pixelDataOf(layout, masks), *imageOf(image)));
    *pHImage = holder.release();
    return Y_OK;
}

// Deletes the section it holds unless it is handed out.
class SectionHolder {
public:
    SectionHolder() = default;
    // Two holders of one handle would delete the same bitmap twice, so copying is ruled out.
    SectionHolder(const SectionHolder&) = delete;
    SectionHolder& operator=(const SectionHolder&) = delete;
    ~SectionHolder()
    {
        if (section_ != nullptr) gdi::DeleteObject(section_);
    }
    // Does not delete a handle already held, so it is meant for an empty holder, as in
    // saveSection.
    void reset(HBITMAP section) { section_ = section; }
    HBITMAP release()
    {
        const HBITMAP section = section_;
        // Clearing the field keeps the destructor from deleting the section now handed out.
        section_ = nullptr;
        return section;
    }

private:
    HBITMAP section_ = nullptr;
};

YResult saveSection(HYImage hImage, const YBmpWriteInfo& settings, HBITMAP* phBitmap)
{
    constexpr YUInt32 headerCapacity = 108;
    HYStream headerStream = nullptr;
    Y_RETURN_IF_FAILED(YMemoryStreamCreateWithCapacity(headerCapacity, &headerStream));
    const ObjectHolder headerStreamHolder(headerStream);
    HYBinaryWriter headerWriter = nullptr;
    Y_RETURN_IF_FAILED(YBinaryWriterCreate(headerStream, Y_FALSE, yboLittleEndian, &headerWriter));
    // Declared after the stream's holder and therefore destroyed first, so the writer goes before
    // the stream it writes to.
    const ObjectHolder headerWriterHolder(headerWriter);
    WriteJob job;
    // Stride 0 pads rows to 4 bytes, as a DIB section lays them out. No file header is asked for,
    // because a BITMAPINFO begins with the information header.
    Y_RETURN_IF_FAILED(prepareWriting(hImage, settings, 0, headerWriter, Headers::infoAndColourTable, &job));
    void* headerBlock = nullptr;
    // Taken after prepareWriting, when the block holds the finished header and colour table.
    Y_RETURN_IF_FAILED(YMemoryStreamGetBuffer(headerStream, &headerBlock));

    void* bits = nullptr;
    // With no file mapping given, GDI allocates the pixel memory itself and returns its address in
    // bits. That memory belongs to the bitmap and lasts as long as it does.
    const HBITMAP created = gdi::CreateDIBSection(nullptr, static_cast<const gdi::BITMAPINFO*>(headerBlock),
                                                  gdi::DIB_RGB_COLORS, &bits, nullptr, 0);
    if (created == nullptr) return raiseGdiError("CreateDIBSection");
    SectionHolder section;
    section.reset(created);
    Y_RETURN_IF_FAILED(writeRowsToMemory(bits, job, true));
    // GDI batches calls per thread; flushing completes them before the section is handed out. On
    // failure the holder deletes the section.
    if (gdi::GdiFlush() == 0) return raiseGdiError("GdiFlush");
    *phBitmap = section.release();
    return Y_OK;
}

} // namespace

extern "C" {

YResult YBmpLoadImageFromHBitmap(HBITMAP hBitmap, HYImage* pHImage)
{
    YErrorClear();
    if (hBitmap == nullptr || pHImage == nullptr) return raise(Y_ERROR_ARGUMENT_NULL);
    return loadBitmap(hBitmap, pHImage);
}

YResult YBmpSaveImageToHBitmapEx(HYImage hImage, const YBmpWriteInfo* pWriteInfo, HBITMAP* phBitmap)
{
    YErrorClear();
    if (phBitmap == nullptr) return raise(Y_ERROR_ARGUMENT_NULL);
    YBool canWrite = Y_FALSE;
    // Two refusals are kept apart: a failed check returns its own error, while settings that were
    // checked but do not suit the image give Y_ERROR_ARGUMENT. The settings are dereferenced only
    // after both.
    Y_RETURN_IF_FAILED(checkSettings(hImage, pWriteInfo, false, &canWrite));
    if (!canWrite) return raise(Y_ERROR_ARGUMENT);
    return saveSection(hImage, *pWriteInfo, phBitmap);
}

YResult YBmpSaveImageToHBitmap(HYImage hImage, HBITMAP* phBitmap)
{
    YBmpWriteInfo settings{};
    // The defaults come first, so a null phBitmap is reported only by the call below.
    Y_RETURN_IF_FAILED(YBmpGetDefaultWriteInfo(hImage, &settings));
    return YBmpSaveImageToHBitmapEx(hImage, &settings, phBitmap);
}

} // extern "C"
