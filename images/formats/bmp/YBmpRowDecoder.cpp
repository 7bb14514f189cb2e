// The row decoder of uncompressed and bit-field pixel data: one stored row at a time
// through one row buffer into the image.
#include "core/YCheck.h"
#include "images/formats/bmp/YBmpInternal.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace y::images::bmpCodec {

namespace {

// A channel scaled from its mask's bits to 16 bits; an empty mask reads as 0 (alpha
// as opaque), so that no shift by 32 and no division by 2^0 - 1 happens.
YUInt32 channelValue(YUInt32 pixel, const ChannelMask& channel)
{
    if (channel.bits == 0) return 0;
    const uint64_t maximum = (uint64_t{1} << channel.bits) - 1;
    return static_cast<YUInt32>(((pixel & channel.mask) >> channel.shift) * uint64_t{65535} / maximum) & 0xFFFF;
}

void putLittleEndian16(YByte* out, YUInt32 value)
{
    out[0] = static_cast<YByte>(value);
    out[1] = static_cast<YByte>(value >> 8);
}

YUInt32 littleEndian(const YByte* in, YUInt32 bytes)
{
    YUInt32 value = 0;
    for (YUInt32 i = 0; i < bytes; ++i) value |= YUInt32{in[i]} << (8 * i);
    return value;
}

// RGB and RGBA (straight or premultiplied) of 8 or 16 bits per channel.
bool isMaskedTarget(YPixelFormat format)
{
    switch (format) {
    case 0x303003: case 0x304103: case 0x304203: case 0x403003: case 0x404103: case 0x404203:
        return true;
    default:
        return false;
    }
}

// 16- and 32-bit pixels through their masks into 8- or 16-bit RGB or RGBA.
YResult unpackMaskedRow(const YByte* in, const PixelData& data, YPixelFormat format, YUInt32 width, YByte* out)
{
    const bool hasAlpha = alphaKindOf(format) != alphaNone;
    const bool wide = bitsPerChannelOf(format) == 16;
    if (!isMaskedTarget(format)) return raise(Y_ERROR_NOT_IMPLEMENTED);
    const YUInt32 inBytes = data.bitsPerPixel / 8;
    for (YUInt32 x = 0; x < width; ++x, in += inBytes) {
        const YUInt32 pixel = littleEndian(in, inBytes);
        YUInt32 values[4] = {channelValue(pixel, data.masks.red), channelValue(pixel, data.masks.green),
                             channelValue(pixel, data.masks.blue), 65535};
        if (data.masks.alpha.bits != 0) values[3] = channelValue(pixel, data.masks.alpha);
        if (data.complementAlpha) values[3] = 65535 - values[3];
        const YUInt32 channels = hasAlpha ? 4 : 3;
        for (YUInt32 c = 0; c < channels; ++c) {
            if (wide) {
                putLittleEndian16(out, values[c]);
                out += 2;
            } else {
                *out++ = static_cast<YByte>(values[c] >> 8);
            }
        }
    }
    return Y_OK;
}

YResult decodeRow(YByte* in, const PixelData& data, YImage& image, YUInt32 y)
{
    YByte* out = rowOf(image, 0, y);
    if (data.bitsPerPixel == 16 || data.bitsPerPixel == 32) {
        return unpackMaskedRow(in, data, image.pixelFormat, image.width, out);
    }
    if (data.bitsPerPixel == 24) {
        for (YUInt32 x = 0; x < image.width; ++x) std::swap(in[3 * size_t{x}], in[3 * size_t{x} + 2]);
    }
    const size_t bytes = (size_t{bitsPerPixelOf(image.pixelFormat)} * image.width + 7) / 8;
    std::copy_n(in, bytes, out);
    return Y_OK;
}

} // namespace

YResult decodeRows(HYBinaryReader reader, const PixelData& data, YImage& image)
{
    const uint64_t packedRow = (uint64_t{image.width} * data.bitsPerPixel + 7) / 8;
    // The decoder works on whole stored rows; one shorter than its pixels is no layout.
    if (packedRow > data.rowBytes || (uint64_t{image.width} * bitsPerPixelOf(image.pixelFormat) + 7) / 8 > image.stride) {
        return raise(Y_ERROR_ARGUMENT);
    }
    void* buffer = nullptr;
    Y_RETURN_IF_FAILED(YMemAlloc(data.rowBytes, &buffer));
    const BlockHolder row(buffer);
    for (YUInt32 i = 0; i < image.height; ++i) {
        // A file may end right after the last pixel of the last row it stores.
        const bool last = i + 1 == image.height;
        const auto count = static_cast<YUInt32>(last ? packedRow : data.rowBytes);
        Y_RETURN_IF_FAILED(YBinaryReaderReadBytes(reader, buffer, count));
        const YUInt32 y = data.bottomUp ? image.height - 1 - i : i;
        Y_RETURN_IF_FAILED(decodeRow(static_cast<YByte*>(buffer), data, image, y));
    }
    return Y_OK;
}

YResult decodePixels(HYBinaryReader reader, const PixelData& data, YImage& image)
{
    switch (data.compression) {
    case compressionNone:
    case compressionBitFields:
        return decodeRows(reader, data, image);
    case compressionRle8:
    case compressionRle4:
    case compressionRle24:
        return decodeRle(reader, data, image);
    default:
        return raise(Y_ERROR_NOT_IMPLEMENTED);
    }
}

} // namespace y::images::bmpCodec
