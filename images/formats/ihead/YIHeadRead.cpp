// Reading one IHead image: the header, then the pixel data straight into the image,
// uncompressed or decoded from compression 6.
#include "core/YCheck.h"
#include "images/YImageInternal.h"
#include "images/formats/ihead/YIHeadInternal.h"

#include <algorithm>
#include <cstring>

namespace y::images::ihead {
namespace {

// Grayscale of the depth (1, 2, 4 or 8: log2 of it in bits 20-23), signed or unsigned.
YPixelFormat pixelFormatOf(const Header& header)
{
    // Finds the exponent by doubling: depth 8 passes 1, 2 and 4 and stops at 3, depth 1 stops at
    // 0. It is exact only for powers of two, which checkSupported has ensured before this is
    // called.
    YUInt32 log2Depth = 0;
    while ((1 << log2Depth) < header.depth) ++log2Depth;
    const YUInt32 channelType = header.signedFlag != 0 ? channelSigned : channelUnsigned;
    // For unsigned 8-bit pixels the parts combine to 0x301001, with the 3 in bits 20-23 being the
    // exponent.
    return colourSpaceGray | 1u << 12 | channelType << 16 | log2Depth << 20;
}

// The compressed data, read a block at a time so that a length the stream does not
// hold fails before it is allocated whole.
YResult readCompressed(HYBinaryReader reader, YInt32 length, std::vector<uint8_t>* pData)
{
    constexpr size_t blockSize = 65536;
    pData->clear();
    // The length cannot be negative, because readNumber refuses such fields. A length of 100000 is
    // read as 65536 and then 34464 bytes; 0 or an absent length leaves the vector empty, which
    // decompress reports as damaged.
    for (size_t left = static_cast<size_t>(length); left > 0;) {
        const size_t count = std::min(left, blockSize);
        const size_t at = pData->size();
        pData->resize(at + count);
        // The target address is taken after resize, since growing the vector may move its storage.
        Y_RETURN_IF_FAILED(YBinaryReaderReadBytes(reader, pData->data() + at, static_cast<YUInt32>(count)));
        left -= count;
    }
    return Y_OK;
}

YResult readPixels(HYBinaryReader reader, const Header& header, const YImage& image)
{
    if (header.compression == compressionNone) {
        // One read covers all rows because the image was created with rowBytesOf as its row size,
        // so the file's padding lands in the image's own. At depth 1, width 10 and alignment 16,
        // each row takes 2 bytes.
        return YBinaryReaderReadBytes(reader, image.planes[0], image.stride * image.height);
    }
    std::vector<uint8_t> data;
    Y_RETURN_IF_FAILED(readCompressed(reader, header.compressedLength, &data));
    // checkSupported lets compressed data through only at depth 8 and alignment 8, so every pixel
    // the decoder stores is one byte.
    return decompress(data, image.width, image.height, static_cast<YByte*>(image.planes[0]), image.stride);
}

// A text field as a new zero-terminated copy.
template <size_t Size>
YResult copyText(const std::array<char, Size>& field, YAChar** ppText)
{
    void* text = nullptr;
    // The extra byte is for the terminator, as a stored text may fill its field to the last
    // character.
    Y_RETURN_IF_FAILED(YMemAlloc(Size + 1, &text));
    std::memcpy(text, field.data(), Size);
    static_cast<char*>(text)[Size] = 0;
    *ppText = static_cast<YAChar*>(text);
    return Y_OK;
}

// Collects the copies in locals and assigns *pInfo only once all three exist, so a failed
// allocation leaves the caller's structure as it was.
YResult fillInfo(const Header& h, YIHeadInfo* pInfo)
{
    YAChar* identifier = nullptr;
    YAChar* creationDate = nullptr;
    YAChar* parent = nullptr;
    YResult result = copyText(h.identifier, &identifier);
    if (result >= 0) result = copyText(h.creationDate, &creationDate);
    if (result >= 0) result = copyText(h.parent, &parent);
    // parent is not freed here: its copy is the last step, so on any failure it was never made.
    if (result < 0) {
        YMemFree(identifier);
        YMemFree(creationDate);
        return result;
    }
    // A negative value can only be the default for an absent field. White then becomes the largest
    // unsigned value of the depth: 255 for 8 bits, 1 for 1 bit.
    const YInt32 whitePixelValue = h.whitePixelValue >= 0 ? h.whitePixelValue : (1 << h.depth) - 1;
    *pInfo = {h.headerLength,       identifier,        creationDate,     h.width,
              h.height,             h.depth,           h.density,        h.compression,
              h.compressedLength,   h.alignment,       h.unitSize,       h.significantBitFlag,
              h.byteOrderFlag,      h.pixelOffset,     whitePixelValue,  h.signedFlag,
              h.rowColumnMajorFlag, h.topToBottomFlag, h.leftToRightFlag, parent,
              h.parentX,            h.parentY};
    return Y_OK;
}

} // namespace

YResult read(HYStream hStream, void* pInfo, HYImage* pHImage)
{
    HYObject readerHandle = nullptr;
    Y_RETURN_IF_FAILED(YBinaryReaderCreate(hStream, Y_FALSE, yboLittleEndian, &readerHandle));
    // Holds the reader so that each early return below releases it.
    const ObjectHolder reader(readerHandle);
    Header header;
    Y_RETURN_IF_FAILED(readHeader(reader.get(), &header));
    // Must precede pixelFormatOf and rowBytesOf: the latter divides by the alignment, which may be
    // 0 in an unchecked header.
    Y_RETURN_IF_FAILED(checkSupported(header));
    const auto density = static_cast<YSingle>(static_cast<YUInt32>(header.density));
    HYObject created = nullptr;
    Y_RETURN_IF_FAILED(YImageCreate(pixelFormatOf(header), static_cast<YUInt32>(header.width),
                                    static_cast<YUInt32>(header.height), rowBytesOf(header), density, density,
                                    &created));
    // Owns the image until release hands it to the caller; a failure while reading pixels or
    // filling the info destroys it.
    ImageHolder image(created);
    Y_RETURN_IF_FAILED(readPixels(reader.get(), header, *imageOf(created)));
    // Comes after the pixels as the last step that can fail, so damaged data never leaves the
    // caller with text copies to free.
    if (pInfo != nullptr) Y_RETURN_IF_FAILED(fillInfo(header, static_cast<YIHeadInfo*>(pInfo)));
    *pHImage = image.release();
    return Y_OK;
}

} // namespace y::images::ihead
