// Lossless JPEG test fixtures: planes of samples encoded by our encoder's internals,
// streams decoded by the codec's reading, and markers found in stream bytes.
#pragma once

#include "images/formats/jpeg/YJpegCodec.h"
#include "images/formats/jpeg/YJpegLossless.h"
#include "images/images.h"
#include "images/formats/jpeg/jpeg_fixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace ytest::jpeg {

using Planes = std::vector<std::vector<YByte>>;

// count planes of width × height random bytes below maxValue + 1.
inline Planes randomPlanes(int count, YUInt32 width, YUInt32 height, unsigned seed, int maxValue = 255)
{
    Planes planes(static_cast<size_t>(count), std::vector<YByte>(size_t{width} * height));
    unsigned state = seed * 2654435761u + 3;
    for (auto& plane : planes) {
        for (YByte& sample : plane) {
            state = state * 1103515245u + 12345u;
            sample = static_cast<YByte>((state >> 8) % (static_cast<unsigned>(maxValue) + 1));
        }
    }
    return planes;
}

inline std::vector<YByte> encodeOurs(const Planes& planes, YUInt32 width, YUInt32 height,
                                     y::images::jpeg::LosslessCoding coding = {},
                                     y::images::jpeg::JfifDensity density = {})
{
    std::vector<const YByte*> pointers;
    for (const auto& plane : planes) pointers.push_back(plane.data());
    std::vector<YByte> bytes;
    EXPECT_EQ(y::images::jpeg::encodeLossless({pointers.data(), static_cast<int>(planes.size()), width, height},
                                              density, coding, &bytes),
              0);
    return bytes;
}

// Reads the stream through the codec; the image, or nothing with *pResult < 0.
inline Image decodeStream(const std::vector<YByte>& bytes, YResult* pResult, YJpegInfo* pInfo = nullptr)
{
    Stream stream = memoryStreamOver(bytes);
    HYObject image = nullptr;
    *pResult = y::images::jpeg::readImage(stream.get(), pInfo, &image);
    return Image(*pResult < 0 ? nullptr : image);
}

// Sample c of pixel (x, y) of an 8-bit image with channels interleaved.
inline YByte sampleAt(const Image& image, YUInt32 x, YUInt32 y, int c, int channels)
{
    return rowBytes(image, y)[x * static_cast<YUInt32>(channels) + static_cast<YUInt32>(c)];
}

// Whether the image holds the planes' samples, each transformed by keep.
template <typename Keep>
::testing::AssertionResult holdsPlanes(const Image& image, const Planes& planes, Keep keep)
{
    if (!image) return ::testing::AssertionFailure() << "no image";
    const YImage& fields = fieldsOf(image);
    const int channels = static_cast<int>(planes.size());
    for (YUInt32 y = 0; y < fields.height; ++y) {
        for (YUInt32 x = 0; x < fields.width; ++x) {
            for (int c = 0; c < channels; ++c) {
                const int expected = keep(planes[static_cast<size_t>(c)][size_t{y} * fields.width + x]);
                if (sampleAt(image, x, y, c, channels) != expected) {
                    return ::testing::AssertionFailure() << "sample " << c << " of (" << x << ", " << y << ") is "
                                                         << int{sampleAt(image, x, y, c, channels)} << ", not "
                                                         << expected;
                }
            }
        }
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult holdsPlanes(const Image& image, const Planes& planes)
{
    return holdsPlanes(image, planes, [](int sample) { return sample; });
}

// Offset of the nth marker of the code (its 0xFF byte); the stream's size when there is
// none. Entropy-coded data holds no marker codes, only 0xFF 0x00.
inline size_t markerOffset(const std::vector<YByte>& bytes, YByte code, int nth = 0)
{
    for (size_t i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == code && nth-- == 0) return i;
    }
    return bytes.size();
}

} // namespace ytest::jpeg
