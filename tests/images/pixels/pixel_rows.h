// Test helpers: unpack and pack one interleaved row of a pixel format through the
// normalised-row functions.
#pragma once

#include "images/pixels/YPixelFormatInternal.h"
#include "images/pixels/YPixelRows.h"
#include "images/pixels/YPixelValuesInternal.h"

#include <vector>

namespace ytest {

struct NormalisedRows {
    std::vector<double> gray, red, green, blue, alpha;
    explicit NormalisedRows(size_t count = 0)
        : gray(count, -9), red(count, -9), green(count, -9), blue(count, -9), alpha(count, -9)
    {
    }
};

// Channel pointers of an interleaved row: the row start plus k × bytes per channel.
inline std::vector<const void*> interleavedChannels(YPixelFormat format, const void* row)
{
    std::vector<const void*> channels;
    for (YUInt32 k = 0; k < y::images::channelCountOf(format); ++k) {
        channels.push_back(static_cast<const YByte*>(row) + k * y::images::bytesPerChannelOf(format));
    }
    return channels;
}

// minValue and maxValue NULL: the format's defaults.
inline YResult unpackRow(YPixelFormat format, const void* row, YUInt32 count, NormalisedRows& rows,
                         YInt32 otherAlphaKind = -1, const void* minValue = nullptr, const void* maxValue = nullptr)
{
    using namespace y::images;
    YByte defaults[2][maxValueSize];
    writeDefaultValue(format, ValueBound::minimum, defaults[0]);
    writeDefaultValue(format, ValueBound::maximum, defaults[1]);
    auto channels = interleavedChannels(format, row);
    return YPixelRowUnpack(bitsPerChannelOf(format), channels.data(), static_cast<YInt32>(channelCountOf(format)),
                           colourSpaceOf(format), alphaKindOf(format), channelTypeOf(format),
                           minValue ? minValue : defaults[0], maxValue ? maxValue : defaults[1], count,
                           rows.gray.data(), rows.red.data(), rows.green.data(), rows.blue.data(), rows.alpha.data(),
                           otherAlphaKind);
}

inline YResult packRow(YPixelFormat format, const NormalisedRows& rows, YUInt32 count, void* row,
                       const void* minValue = nullptr, const void* maxValue = nullptr)
{
    using namespace y::images;
    YByte defaults[2][maxValueSize];
    writeDefaultValue(format, ValueBound::minimum, defaults[0]);
    writeDefaultValue(format, ValueBound::maximum, defaults[1]);
    std::vector<void*> channels;
    for (const void* channel : interleavedChannels(format, row)) channels.push_back(const_cast<void*>(channel));
    return YPixelRowPack(rows.gray.data(), rows.red.data(), rows.green.data(), rows.blue.data(), rows.alpha.data(),
                         count, channels.data(), static_cast<YInt32>(channelCountOf(format)), colourSpaceOf(format),
                         alphaKindOf(format), channelTypeOf(format), bitsPerChannelOf(format),
                         minValue ? minValue : defaults[0], maxValue ? maxValue : defaults[1]);
}

} // namespace ytest
