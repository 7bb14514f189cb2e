// Test helpers of the JPEG 2000 codec: memory saves and loads as byte vectors, and
// JP2 files composed by our box writer around any codestream.
#pragma once

#include "core/YMemory.h"
#include "images/formats/jpeg2000/YJp2Boxes.h"
#include "images/formats/jpeg2000/YJpeg2000.h"
#include "images/images.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ytest::jpeg2000 {

using Bytes = std::vector<uint8_t>;

inline Bytes saveEx(HYImage image, const YJpeg2000WriteInfo& settings)
{
    void* buffer = nullptr;
    YSizeType size = 0;
    EXPECT_EQ(YJpeg2000SaveImageToMemoryEx(image, &settings, &buffer, &size), 0);
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    Bytes copy(bytes, bytes + size);
    YMemFree(buffer);
    return copy;
}

inline Bytes saveWithProfile(HYImage image, YJpeg2000Profile profile)
{
    void* buffer = nullptr;
    YSizeType size = 0;
    EXPECT_EQ(YJpeg2000SaveImageToMemoryWithProfile(image, profile, &buffer, &size), 0);
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    Bytes copy(bytes, bytes + size);
    YMemFree(buffer);
    return copy;
}

// An image of the format with random pixels and the resolution on both axes.
inline Image randomImage(YPixelFormat format, YUInt32 width, YUInt32 height, unsigned seed, YSingle resolution = 0)
{
    HYImage handle = nullptr;
    EXPECT_EQ(YImageCreate(format, width, height, 0, resolution, resolution, &handle), 0);
    Image image(handle);
    fillRandom(image, seed);
    return image;
}

// Reversible coding without rate limit: the samples come back as they went in.
inline YJpeg2000WriteInfo losslessSettings()
{
    YJpeg2000WriteInfo settings = {};
    settings.irreversible = Y_FALSE;
    settings.resolutionCount = 6;
    settings.layerCount = 1;
    return settings;
}

// Loads the bytes; the result code, and the image on success.
inline YResult load(const Bytes& bytes, Image* pImage)
{
    HYImage handle = nullptr;
    const YResult result =
        YJpeg2000LoadImageFromMemory(bytes.data(), static_cast<YSizeType>(bytes.size()), &handle);
    pImage->reset(handle);
    return result;
}

// The codestream and header of a JP2 file.
inline y::images::jp2::File parsed(const Bytes& bytes)
{
    y::images::jp2::File file;
    EXPECT_TRUE(y::images::jp2::parse(bytes.data(), bytes.size(), &file));
    return file;
}

inline Bytes codestreamOf(const Bytes& jp2)
{
    const y::images::jp2::File file = parsed(jp2);
    return Bytes(file.codestream, file.codestream + file.codestreamSize);
}

inline Bytes composed(const y::images::jp2::Header& header, const Bytes& codestream)
{
    return y::images::jp2::compose(header, codestream.data(), codestream.size());
}

} // namespace ytest::jpeg2000
