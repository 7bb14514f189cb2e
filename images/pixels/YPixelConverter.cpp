// Setting up a converter: the two sides, the mode, the decoded palettes and the rows
// that the generic mode works in. Everything that depends only on the formats is done
// here once, so that converting a row allocates nothing.
#include "images/pixels/YPixelConverterInternal.h"

#include "core/YCheck.h"
#include "core/YMemory.h"
#include "images/pixels/YPixelRows.h"
#include "images/pixels/YPixelValuesInternal.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace y::images {
namespace {

// Builds the state that row conversion runs on and tears it down again. Creation zeroes one block,
// fills the destination and source sides from their formats, and then settles on copying, a direct
// converter or the generic path, which decodes palettes and allocates rows as that path needs
// them. Each allocation is stored in the state as soon as it is made, and a holder owns the state
// until creation succeeds, so a failure at any step frees what exists so far. The one-row function
// wraps create, convert and free.
struct ConverterDeleter {
    void operator()(YPixelConverter* converter) const { YPixelConverterFree(converter); }
};
using ConverterHolder = std::unique_ptr<YPixelConverter, ConverterDeleter>;

// An owned array of count elements; refused when its bytes do not fit in 32 bits.
template <typename T>
YResult allocateArray(YUInt32 count, T** ppArray, const YWChar* sizeExpression)
{
    // The product is taken in 64 bits because it can wrap in 32: 536,870,912 doubles need
    // 4,294,967,296 bytes, which would become 0 and pass the check.
    const uint64_t bytes = uint64_t{count} * sizeof(T);
    if (bytes > Y_SIZE_TYPE_MAX) return raiseGreaterThanSizeTypeMax(sizeExpression);
    void* block = nullptr;
    Y_RETURN_IF_FAILED(YMemAlloc(static_cast<YSizeType>(bytes), &block));
    *ppArray = static_cast<T*>(block);
    return Y_OK;
}

// Expects a zeroed side and a format that has already been checked. After a failure the side is
// partly filled, and the caller frees it through the converter.
YResult setUpSide(PixelConverterSide& side, YPixelFormat format, const void* minValue, const void* maxValue,
                  const void* palette, YUInt32 paletteLength, const void* const* arPlanes, YInt64 stride,
                  YUInt32 width)
{
    side.format = format;
    side.colourSpace = colourSpaceOf(format);
    side.alphaKind = alphaKindOf(format);
    side.channelCount = channelCountOf(format);
    side.channelType = channelTypeOf(format);
    side.bitsPerChannel = bitsPerChannelOf(format);
    side.indexBits = indexBitsOf(format);
    side.planar = isPlanar(format);
    side.indexed = isIndexed(format);
    side.planeCount = planeCountOf(format);
    side.bytesPerChannel = bytesPerChannelOf(format);
    Y_RETURN_IF_FAILED(minimalRowSize(format, width, &side.rowBytes));

    // Reused for both value blocks, so the first result must be stored in the side before the
    // second call overwrites it.
    void* block = nullptr;
    Y_RETURN_IF_FAILED(createValueBlock(format, minValue, ValueBound::minimum, &block));
    side.minValue = static_cast<YByte*>(block);
    Y_RETURN_IF_FAILED(createValueBlock(format, maxValue, ValueBound::maximum, &block));
    side.maxValue = static_cast<YByte*>(block);

    for (YUInt32 k = 0; k < side.planeCount; ++k) {
        if (arPlanes[k] == nullptr) return raise(Y_ERROR_ARGUMENT);
        // The cast lets one struct describe both sides, although source planes arrive as const.
        side.planes[k] = static_cast<YByte*>(const_cast<void*>(arPlanes[k]));
    }
    // The signed 64-bit copy is needed because negating the unsigned row size would wrap. With 300
    // row bytes, strides 0, 300 and -300 pass, while 299 and -1 are refused.
    const YInt64 rowBytes = side.rowBytes;
    if (stride != 0 && stride < rowBytes && stride > -rowBytes) return raise(Y_ERROR_ARGUMENT);
    side.stride = stride;

    // These flags decide whether a direct converter may be used, since those are not passed any
    // value range, and whether gray levels can serve as indices.
    side.defaultMin = isDefaultValue(side.minValue, format, ValueBound::minimum);
    side.defaultMax = isDefaultValue(side.maxValue, format, ValueBound::maximum);
    // Stored unchecked, because some modes never read a palette. The modes that need one call
    // checkPalette later.
    side.palette = static_cast<const YByte*>(palette);
    side.paletteLength = paletteLength;
    return Y_OK;
}

// A palette that a conversion reads: present, with 1 to 2^index bits entries.
YResult checkPalette(const PixelConverterSide& side, const YWChar* paletteName)
{
    if (side.palette == nullptr) return raiseNull(paletteName);
    // For a 4-bit index, 1 to 16 entries pass and 17 are refused. Decoding relies on this for a
    // length of at least one.
    if (side.paletteLength == 0 || side.paletteLength > maxPaletteLengthOf(side.format)) {
        return raise(Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    }
    return Y_OK;
}

// Leaves out planar layout, which copying can rearrange, and the value ranges, which isCopy
// compares afterwards. That comparison reads both blocks by the destination format, so it makes
// sense only once the encodings match.
bool sameEncoding(const PixelConverterSide& a, const PixelConverterSide& b)
{
    return a.colourSpace == b.colourSpace && a.alphaKind == b.alphaKind && a.channelCount == b.channelCount &&
           a.channelType == b.channelType && a.bitsPerChannel == b.bitsPerChannel;
}

// The two sides hold the same values, or indices that stay valid, in the same
// encoding; only the planar layout may differ.
bool isCopy(const PixelConverterSide& dst, const PixelConverterSide& src, bool matchColors)
{
    // Palettes play no part here, so either may be NULL. Differing index sizes, such as 4 and 8
    // bits, need repacking and are not a copy.
    if (dst.indexed && src.indexed) return !matchColors && dst.indexBits == src.indexBits;
    if (dst.indexed) {
        // Gray levels of the default range are taken as indices.
        return !matchColors && src.colourSpace == colourSpaceGray && src.alphaKind == alphaNone &&
               src.channelType == channelUnsigned && src.defaultMin && src.defaultMax &&
               src.bitsPerChannel == dst.indexBits;
    }
    if (src.indexed) return false; // its palette is always expanded
    // Equal bits under different ranges mean different values: byte 100 is the top of a 0 to 100
    // range but well below the middle of 0 to 255.
    return sameEncoding(dst, src) && valuesEqual(dst.minValue, src.minValue, dst.format) &&
           valuesEqual(dst.maxValue, src.maxValue, dst.format);
}

// The five arrays of a decoded palette, then the palette unpacked into them from its
// entry format. otherAlphaKind -1 leaves the alpha relations alone.
YResult decodePalette(PixelConverterSide& side, YInt32 otherAlphaKind, const YWChar* alphaName,
                      const YWChar* alphaMessage)
{
    const YUInt32 length = side.paletteLength;
    Y_RETURN_IF_FAILED(allocateArray(length, &side.paletteGray, L"paletteLength * 8"));
    Y_RETURN_IF_FAILED(allocateArray(length, &side.paletteRed, L"paletteLength * 8"));
    Y_RETURN_IF_FAILED(allocateArray(length, &side.paletteGreen, L"paletteLength * 8"));
    Y_RETURN_IF_FAILED(allocateArray(length, &side.paletteBlue, L"paletteLength * 8"));
    Y_RETURN_IF_FAILED(allocateArray(length, &side.paletteAlpha, L"paletteLength * 8"));
    if (side.paletteAlpha == nullptr) return raise(Y_ERROR_ARGUMENT_NULL, alphaMessage, alphaName);
    // Alpha starts at 1, which is opaque, and stays so for any entry whose alpha unpacking does
    // not write.
    std::fill_n(side.paletteAlpha, length, 1.0);

    const void* channels[4] = {};
    // Entries are interleaved, so channel k starts k channels in and the step is the channel
    // count. With three 1-byte channels, channel 1 of entry 5 is at byte 5 * 3 + 1 = 16.
    for (YUInt32 k = 0; k < side.channelCount && k < 4; ++k) channels[k] = side.palette + k * side.bytesPerChannel;
    return YPixelRowUnpack(side.bitsPerChannel, channels, static_cast<YInt32>(side.channelCount), side.colourSpace,
                           side.alphaKind, side.channelType, side.minValue, side.maxValue, length, side.paletteGray,
                           side.paletteRed, side.paletteGreen, side.paletteBlue, side.paletteAlpha, otherAlphaKind);
}

// Allocates just what the row code will touch for this pair of formats, and records in two flags
// which palettes that code must use.
YResult setUpGeneric(YPixelConverter& c, bool matchColors)
{
    PixelConverterSide& dst = c.dst;
    PixelConverterSide& src = c.src;
    if (src.indexed) {
        // Index to index without matching passes the numbers through, so no source colours are
        // needed.
        c.expandSrcPalette = !dst.indexed || matchColors;
        if (c.expandSrcPalette) {
            Y_RETURN_IF_FAILED(checkPalette(src, L"srcPalette"));
            Y_RETURN_IF_FAILED(decodePalette(src, static_cast<YInt32>(dst.alphaKind), L"pData->SrcPaletteAlpha",
                                             L"pData->SrcPaletteAlpha is NULL"));
        }
    }
    if (dst.indexed) {
        // An unmatched gray source is scaled to an index instead of searched for in the palette.
        // With default ranges, 8-bit gray 128 to a 2-bit index gives floor(0.502 * 3 + 0.5) = 2.
        c.mapToDstPalette = matchColors || (!src.indexed && src.colourSpace != colourSpaceGray);
        if (c.mapToDstPalette) {
            Y_RETURN_IF_FAILED(checkPalette(dst, L"dstPalette"));
            Y_RETURN_IF_FAILED(decodePalette(dst, -1, L"pData->DstPaletteAlpha", L"pData->DstPaletteAlpha is NULL"));
        }
    }
    // The same row holds the indices read from the source and those chosen for the destination,
    // which replace them in place.
    if (src.indexed || dst.indexed) Y_RETURN_IF_FAILED(allocateArray(c.width, &c.indexRow, L"width * 4"));
    // Colour rows stay null when indices pass straight through, as no step on that path reads
    // them.
    if (!(src.indexed && dst.indexed && !matchColors)) {
        Y_RETURN_IF_FAILED(allocateArray(c.width, &c.grayRow, L"width * 8"));
        Y_RETURN_IF_FAILED(allocateArray(c.width, &c.redRow, L"width * 8"));
        Y_RETURN_IF_FAILED(allocateArray(c.width, &c.greenRow, L"width * 8"));
        Y_RETURN_IF_FAILED(allocateArray(c.width, &c.blueRow, L"width * 8"));
        Y_RETURN_IF_FAILED(allocateArray(c.width, &c.alphaRow, L"width * 8"));
    }
    return Y_OK;
}

YResult chooseMode(YPixelConverter& c, bool matchColors)
{
    // Must come before the direct lookup, which is not told about matchColors: 8-bit gray levels
    // or indices that are to be kept have to be caught here.
    if (isCopy(c.dst, c.src, matchColors)) {
        c.copyMode = Y_TRUE;
        return Y_OK;
    }
    if (c.dst.defaultMin && c.dst.defaultMax && c.src.defaultMin && c.src.defaultMax) {
        c.direct = findDirectRowConverter(c.dst.format, c.src.format);
        // A direct converter reads the source palette as it is: it must be there.
        if (c.direct != nullptr && c.src.indexed) Y_RETURN_IF_FAILED(checkPalette(c.src, L"srcPalette"));
        if (c.direct != nullptr) return Y_OK;
    }
    // Reached when a value range is not the default or when no direct converter exists for the
    // pair.
    return setUpGeneric(c, matchColors);
}

// Arrays that were never allocated are still null from the zeroed block. The palette and planes
// belong to the caller and are left alone.
void freeSide(PixelConverterSide& side)
{
    YMemFree(side.minValue);
    YMemFree(side.maxValue);
    YMemFree(side.paletteGray);
    YMemFree(side.paletteRed);
    YMemFree(side.paletteGreen);
    YMemFree(side.paletteBlue);
    YMemFree(side.paletteAlpha);
}

} // namespace
} // namespace y::images

using namespace y::images;

extern "C" {

// The output pointer is written only on success, so after a failure the caller has nothing to
// free.
YResult YPixelConverterCreate(YPixelFormat dstFormat, const void* dstMin, const void* dstMax, const void* dstPalette,
                              YUInt32 dstPaletteLength, void* const* arDstPlanes, YInt64 dstStride,
                              YPixelFormat srcFormat, const void* srcMin, const void* srcMax, const void* srcPalette,
                              YUInt32 srcPaletteLength, const void* const* arSrcPlanes, YInt64 srcStride,
                              YUInt32 width, YBool matchColors, YPixelConverter** ppConverter)
{
    YErrorClear();
    // Both formats are checked before anything is derived from them, because the plane count taken
    // from a format bounds the writes into the fixed plane array.
    Y_RETURN_IF_FAILED(checkPixelFormat(dstFormat));
    Y_RETURN_IF_FAILED(checkPixelFormat(srcFormat));
    Y_CHECK_NOT_NULL(arDstPlanes);
    Y_CHECK_NOT_NULL(arSrcPlanes);
    Y_CHECK_NOT_NULL(ppConverter);

    void* block = nullptr;
    // Zeroing matters twice: cleanup after a partial set-up reads every owned pointer, and the row
    // code takes a null direct pointer and false flags to mean not chosen.
    Y_RETURN_IF_FAILED(YMemAllocZeroed(sizeof(YPixelConverter), &block));
    ConverterHolder converter(static_cast<YPixelConverter*>(block));
    Y_RETURN_IF_FAILED(setUpSide(converter->dst, dstFormat, dstMin, dstMax, dstPalette, dstPaletteLength,
                                 const_cast<const void* const*>(arDstPlanes), dstStride, width));
    Y_RETURN_IF_FAILED(setUpSide(converter->src, srcFormat, srcMin, srcMax, srcPalette, srcPaletteLength, arSrcPlanes,
                                 srcStride, width));
    // Must be set before the mode is chosen, since the generic rows are sized from it.
    converter->width = width;
    Y_RETURN_IF_FAILED(chooseMode(*converter, matchColors != Y_FALSE));
    *ppConverter = converter.release();
    return Y_OK;
}

void YPixelConverterFree(YPixelConverter* pConverter)
{
    if (pConverter == nullptr) return;
    freeSide(pConverter->dst);
    freeSide(pConverter->src);
    YMemFree(pConverter->indexRow);
    YMemFree(pConverter->grayRow);
    YMemFree(pConverter->redRow);
    YMemFree(pConverter->greenRow);
    YMemFree(pConverter->blueRow);
    YMemFree(pConverter->alphaRow);
    // Goes last, because the pointers freed above are read from this block.
    YMemFree(pConverter);
}

// The caller's plane arrays are not changed, since the converter works on its own copy of the
// pointers.
YResult YPixelRowConvert(YPixelFormat dstFormat, const void* dstMin, const void* dstMax, const void* dstPalette,
                         YUInt32 dstPaletteLength, void* const* arDstPlanes, YPixelFormat srcFormat,
                         const void* srcMin, const void* srcMax, const void* srcPalette, YUInt32 srcPaletteLength,
                         const void* const* arSrcPlanes, YUInt32 width, YBool matchColors)
{
    YPixelConverter* converter = nullptr;
    Y_RETURN_IF_FAILED(YPixelConverterCreate(dstFormat, dstMin, dstMax, dstPalette, dstPaletteLength, arDstPlanes, 0,
                                             srcFormat, srcMin, srcMax, srcPalette, srcPaletteLength, arSrcPlanes, 0,
                                             width, matchColors, &converter));
    // The result is held so that the converter is freed whether or not the row succeeded.
    YResult result = YPixelConverterConvertRow(converter);
    YPixelConverterFree(converter);
    return result;
}

} // extern "C"
