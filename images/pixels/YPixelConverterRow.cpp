// Converting one row: direct, copy or generic, then every plane pointer moves by its
// side's stride. Nothing here allocates.
#include "images/pixels/YPixelConverterInternal.h"

#include "core/YCheck.h"
#include "images/pixels/YPixelRows.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace y::images {
namespace {

constexpr YInt32 invalidIndex = -1;

// The current row's channel pointers of a side (the plane pointers, or the first plane
// plus k × bytes per channel) and the step between two pixels in channel elements.
YInt32 channelPointers(const PixelConverterSide& side, YByte** channels)
{
    if (side.planar) {
        for (YUInt32 k = 0; k < side.planeCount; ++k) channels[k] = side.planes[k];
        return 1;
    }
    for (YUInt32 k = 0; k < side.channelCount; ++k) channels[k] = side.planes[0] + k * side.bytesPerChannel;
    return static_cast<YInt32>(side.channelCount);
}

void convertDirect(const YPixelConverter& c)
{
    YByte* dstChannels[maxPlaneCount] = {};
    YByte* srcChannels[maxPlaneCount] = {};
    const YInt32 dstStep = channelPointers(c.dst, dstChannels);
    const YInt32 srcStep = channelPointers(c.src, srcChannels);
    c.direct->convert(dstChannels, dstStep, c.dst.palette, c.dst.paletteLength, srcChannels, srcStep, c.src.palette,
                      c.src.paletteLength, c.width);
}

// Pixels of planes into one interleaved row, element by element, and back.
template <size_t Size>
void interleave(YByte* row, YByte* const* planes, YUInt32 channels, YUInt32 width)
{
    for (size_t i = 0; i < width; ++i) {
        for (YUInt32 k = 0; k < channels; ++k) std::memcpy(row + (i * channels + k) * Size, planes[k] + i * Size, Size);
    }
}

template <size_t Size>
void deinterleave(YByte* const* planes, const YByte* row, YUInt32 channels, YUInt32 width)
{
    for (size_t i = 0; i < width; ++i) {
        for (YUInt32 k = 0; k < channels; ++k) std::memcpy(planes[k] + i * Size, row + (i * channels + k) * Size, Size);
    }
}

YResult copyRow(const YPixelConverter& c)
{
    const PixelConverterSide& dst = c.dst;
    const PixelConverterSide& src = c.src;
    if (dst.planar == src.planar) {
        for (YUInt32 k = 0; k < dst.planeCount; ++k) std::memmove(dst.planes[k], src.planes[k], dst.rowBytes);
        return Y_OK;
    }
    const YUInt32 channels = dst.channelCount;
    switch (dst.bytesPerChannel) {
    case 1: dst.planar ? deinterleave<1>(dst.planes, src.planes[0], channels, c.width)
                       : interleave<1>(dst.planes[0], src.planes, channels, c.width); break;
    case 2: dst.planar ? deinterleave<2>(dst.planes, src.planes[0], channels, c.width)
                       : interleave<2>(dst.planes[0], src.planes, channels, c.width); break;
    case 4: dst.planar ? deinterleave<4>(dst.planes, src.planes[0], channels, c.width)
                       : interleave<4>(dst.planes[0], src.planes, channels, c.width); break;
    case 8: dst.planar ? deinterleave<8>(dst.planes, src.planes[0], channels, c.width)
                       : interleave<8>(dst.planes[0], src.planes, channels, c.width); break;
    default: return raise(Y_ERROR_NOT_IMPLEMENTED);
    }
    return Y_OK;
}

// One index per pixel from the first plane: a byte each at 8 bits, packed with the
// first pixel in the most significant bits below. Indices beyond the palette are
// marked invalid.
void readIndices(const PixelConverterSide& src, YUInt32 width, YInt32* indices)
{
    const YByte* row = src.planes[0];
    const YUInt32 bits = src.indexBits;
    const YUInt32 mask = (1u << bits) - 1;
    for (size_t i = 0; i < width; ++i) {
        const YUInt32 index = bits == 8 ? row[i] : (row[packedByteIndex(i, bits)] >> packedShift(i, bits)) & mask;
        indices[i] = index < src.paletteLength ? static_cast<YInt32>(index) : invalidIndex;
    }
}

void writeIndices(const PixelConverterSide& dst, YUInt32 width, const YInt32* indices)
{
    YByte* row = dst.planes[0];
    const YUInt32 bits = dst.indexBits;
    if (bits == 8) {
        for (size_t i = 0; i < width; ++i) row[i] = static_cast<YByte>(indices[i]);
        return;
    }
    const YUInt32 mask = (1u << bits) - 1;
    YUInt32 pending = 0;
    for (size_t i = 0; i < width; ++i) {
        const YUInt32 shift = packedShift(i, bits);
        pending |= (static_cast<YUInt32>(indices[i]) & mask) << shift;
        if (shift == 0 || i + 1 == width) {
            row[packedByteIndex(i, bits)] = static_cast<YByte>(pending);
            pending = 0;
        }
    }
}

// Palette colours of the source indices; an invalid index is black and opaque. Gray is
// the plain mean of red, green and blue here.
void expandIndices(const YPixelConverter& c)
{
    const PixelConverterSide& src = c.src;
    for (size_t i = 0; i < c.width; ++i) {
        const YInt32 index = c.indexRow[i];
        if (index == invalidIndex) {
            c.grayRow[i] = c.redRow[i] = c.greenRow[i] = c.blueRow[i] = 0.0;
            c.alphaRow[i] = 1.0;
            continue;
        }
        c.redRow[i] = src.paletteRed[index];
        c.greenRow[i] = src.paletteGreen[index];
        c.blueRow[i] = src.paletteBlue[index];
        c.alphaRow[i] = src.paletteAlpha[index];
        c.grayRow[i] = (c.redRow[i] + c.greenRow[i] + c.blueRow[i]) / 3;
    }
}

YResult readSource(const YPixelConverter& c)
{
    if (c.src.indexed) {
        readIndices(c.src, c.width, c.indexRow);
        if (c.expandSrcPalette) expandIndices(c);
        return Y_OK;
    }
    YByte* channels[maxPlaneCount] = {};
    const YInt32 step = channelPointers(c.src, channels);
    return YPixelRowUnpack(c.src.bitsPerChannel, reinterpret_cast<const void* const*>(channels), step,
                           c.src.colourSpace, c.src.alphaKind, c.src.channelType, c.src.minValue, c.src.maxValue,
                           c.width, c.grayRow, c.redRow, c.greenRow, c.blueRow, c.alphaRow,
                           static_cast<YInt32>(c.dst.alphaKind));
}

// The entry nearest to the colour by squared distance over red, green, blue and alpha;
// the lowest index wins a tie.
YInt32 nearestEntry(const PixelConverterSide& dst, double red, double green, double blue, double alpha)
{
    YInt32 best = 0;
    double bestDistance = DBL_MAX;
    for (YUInt32 e = 0; e < dst.paletteLength; ++e) {
        const double dr = dst.paletteRed[e] - red, dg = dst.paletteGreen[e] - green;
        const double db = dst.paletteBlue[e] - blue, da = dst.paletteAlpha[e] - alpha;
        const double distance = dr * dr + dg * dg + db * db + da * da;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<YInt32>(e);
        }
    }
    return best;
}

void chooseIndices(const YPixelConverter& c)
{
    const PixelConverterSide& dst = c.dst;
    if (c.mapToDstPalette) {
        for (size_t i = 0; i < c.width; ++i) {
            c.indexRow[i] = nearestEntry(dst, c.redRow[i], c.greenRow[i], c.blueRow[i], c.alphaRow[i]);
        }
    } else if (!c.src.indexed) {
        // Gray levels become indices; the destination palette's length is not consulted.
        const double levels = static_cast<double>((1u << dst.indexBits) - 1);
        for (size_t i = 0; i < c.width; ++i) {
            const double index = std::floor(c.grayRow[i] * levels + 0.5);
            c.indexRow[i] = index >= levels ? static_cast<YInt32>(levels) : index > 0 ? static_cast<YInt32>(index) : 0;
        }
    } else {
        for (size_t i = 0; i < c.width; ++i) {
            const YInt32 index = c.indexRow[i];
            if (index == invalidIndex || static_cast<YUInt32>(index) >= dst.paletteLength) c.indexRow[i] = 0;
        }
    }
}

YResult writeDestination(const YPixelConverter& c)
{
    if (c.dst.indexed) {
        chooseIndices(c);
        writeIndices(c.dst, c.width, c.indexRow);
        return Y_OK;
    }
    YByte* channels[maxPlaneCount] = {};
    const YInt32 step = channelPointers(c.dst, channels);
    return YPixelRowPack(c.grayRow, c.redRow, c.greenRow, c.blueRow, c.alphaRow, c.width,
                         reinterpret_cast<void* const*>(channels), step, c.dst.colourSpace, c.dst.alphaKind,
                         c.dst.channelType, c.dst.bitsPerChannel, c.dst.minValue, c.dst.maxValue);
}

YResult convertRow(const YPixelConverter& c)
{
    if (c.direct != nullptr) {
        convertDirect(c);
        return Y_OK;
    }
    if (c.copyMode) return copyRow(c);
    Y_RETURN_IF_FAILED(readSource(c));
    return writeDestination(c);
}

// Plane pointers move as addresses, so that a pointer may step past either end of its
// memory after the last row.
void advance(PixelConverterSide& side)
{
    for (YUInt32 k = 0; k < side.planeCount; ++k) {
        side.planes[k] = reinterpret_cast<YByte*>(reinterpret_cast<uintptr_t>(side.planes[k]) +
                                                  static_cast<uintptr_t>(side.stride));
    }
}

} // namespace
} // namespace y::images

extern "C" YResult YPixelConverterConvertRow(YPixelConverter* pConverter)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(pConverter);
    Y_RETURN_IF_FAILED(y::images::convertRow(*pConverter));
    y::images::advance(pConverter->dst);
    y::images::advance(pConverter->src);
    return Y_OK;
}
