// The four direct 8-bit row converters and their table.
#include "images/pixels/YDirectRowConverters.h"

#include "images/pixels/YPixelFormatInternal.h"

#include <cstddef>

using namespace y::images;

namespace {

// The channels of a 24-bit RGB row laid out one pixel after the other.
bool isInterleavedRgb(const YByte* const* channels, YInt32 step)
{
    return step == 3 && channels[1] == channels[0] + 1 && channels[2] == channels[0] + 2;
}

} // namespace

void YRowGrayFromRgb(YByte* const* arDstChannels, YInt32 dstStep, const YByte*, YUInt32,
                     const YByte* const* arSrcChannels, YInt32 srcStep, const YByte*, YUInt32, YUInt32 width)
{
    YByte* gray = arDstChannels[0];
    const YByte* red = arSrcChannels[0];
    if (dstStep == 1 && isInterleavedRgb(arSrcChannels, srcStep)) {
        for (size_t i = 0; i < width; ++i) {
            const YByte* pixel = red + 3 * i;
            gray[i] = grayFromRgb(pixel[0], pixel[1], pixel[2]);
        }
        return;
    }
    const YByte* green = arSrcChannels[1];
    const YByte* blue = arSrcChannels[2];
    const ptrdiff_t in = srcStep, out = dstStep;
    for (ptrdiff_t i = 0; i < static_cast<ptrdiff_t>(width); ++i) {
        gray[i * out] = grayFromRgb(red[i * in], green[i * in], blue[i * in]);
    }
}

void YRowGrayFromIndexed8(YByte* const* arDstChannels, YInt32 dstStep, const YByte*, YUInt32,
                          const YByte* const* arSrcChannels, YInt32, const YByte* srcPalette,
                          YUInt32 srcPaletteLength, YUInt32 width)
{
    YByte* gray = arDstChannels[0];
    const YByte* indices = arSrcChannels[0];
    const ptrdiff_t out = dstStep;
    for (ptrdiff_t i = 0; i < static_cast<ptrdiff_t>(width); ++i) {
        const YUInt32 index = indices[i];
        if (index < srcPaletteLength) {
            const YByte* entry = srcPalette + 3 * index;
            gray[i * out] = grayFromRgb(entry[0], entry[1], entry[2]);
        } else {
            gray[i * out] = 0;
        }
    }
}

void YRowRgbFromGray(YByte* const* arDstChannels, YInt32 dstStep, const YByte*, YUInt32,
                     const YByte* const* arSrcChannels, YInt32 srcStep, const YByte*, YUInt32, YUInt32 width)
{
    YByte* red = arDstChannels[0];
    YByte* green = arDstChannels[1];
    YByte* blue = arDstChannels[2];
    const YByte* gray = arSrcChannels[0];
    const ptrdiff_t in = srcStep, out = dstStep;
    for (ptrdiff_t i = 0; i < static_cast<ptrdiff_t>(width); ++i) {
        red[i * out] = green[i * out] = blue[i * out] = gray[i * in];
    }
}

void YRowRgbFromIndexed8(YByte* const* arDstChannels, YInt32 dstStep, const YByte*, YUInt32,
                         const YByte* const* arSrcChannels, YInt32, const YByte* srcPalette,
                         YUInt32 srcPaletteLength, YUInt32 width)
{
    YByte* red = arDstChannels[0];
    YByte* green = arDstChannels[1];
    YByte* blue = arDstChannels[2];
    const YByte* indices = arSrcChannels[0];
    const ptrdiff_t out = dstStep;
    static constexpr YByte black[3] = {0, 0, 0};
    for (ptrdiff_t i = 0; i < static_cast<ptrdiff_t>(width); ++i) {
        const YUInt32 index = indices[i];
        const YByte* entry = index < srcPaletteLength ? srcPalette + 3 * index : black;
        red[i * out] = entry[0];
        green[i * out] = entry[1];
        blue[i * out] = entry[2];
    }
}

namespace y::images {

namespace {

constexpr DirectRowConverter directRowConverters[] = {
    {ypfGrayscale, ypfRgb, YRowGrayFromRgb},
    {ypfGrayscale, ypfIndexed8, YRowGrayFromIndexed8},
    {ypfRgb, ypfGrayscale, YRowRgbFromGray},
    {ypfRgb, ypfIndexed8, YRowRgbFromIndexed8},
};

// A format with more than one channel that is not indexed is compared as planar, so
// that planar and interleaved layouts meet the same entry.
constexpr YPixelFormat layoutFree(YPixelFormat format)
{
    return !isIndexed(format) && channelCountOf(format) > 1 ? format | planarFlag : format;
}

} // namespace

const DirectRowConverter* findDirectRowConverter(YPixelFormat dstFormat, YPixelFormat srcFormat)
{
    for (const DirectRowConverter& entry : directRowConverters) {
        if (layoutFree(entry.dstFormat) == layoutFree(dstFormat) &&
            layoutFree(entry.srcFormat) == layoutFree(srcFormat)) {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace y::images
