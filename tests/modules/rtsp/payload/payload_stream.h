// Feeding RTP packets to a payload decoder and keeping the pictures it hands out.
#pragma once

#include "core/YObject.h"
#include "images/YImage.h"
#include "support/payload_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace payloadtest {

// The picture in the current image.
inline Picture pictureOf(HYImage image)
{
    Picture picture;
    YUInt32 width = 0, height = 0, stride = 0;
    void* pixels = nullptr;
    YImageGetWidth(image, &width);
    YImageGetHeight(image, &height);
    YImageGetStride(image, &stride);
    YImageGetPixels(image, &pixels);
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    picture.stride = static_cast<int>(stride);
    const auto* bytes = static_cast<const uint8_t*>(pixels);
    picture.rows.assign(bytes, bytes + static_cast<size_t>(stride) * height);
    return picture;
}

// Feeds every packet in order; returns the pictures in the order they were made ready.
// decode is (length, packet, image, ready) -> result.
template <typename Decode>
std::vector<Picture> decodePackets(const std::vector<std::vector<uint8_t>>& packets, Decode&& decode)
{
    std::vector<Picture> pictures;
    HYImage image = nullptr;
    for (const std::vector<uint8_t>& packet : packets) {
        YInt32 ready = 0;
        EXPECT_GE(decode(static_cast<YInt32>(packet.size()), packet.data(), &image, &ready), 0);
        if (ready != 0) pictures.push_back(pictureOf(image));
    }
    YObjectFree(image);
    return pictures;
}

// Equal sizes and equal pixels (the bytes that round rows up are not compared).
inline ::testing::AssertionResult samePictures(const std::vector<Picture>& actual, const std::vector<Picture>& expected)
{
    if (actual.size() != expected.size()) {
        return ::testing::AssertionFailure() << actual.size() << " pictures, expected " << expected.size();
    }
    for (size_t i = 0; i < actual.size(); ++i) {
        const Picture& a = actual[i];
        const Picture& e = expected[i];
        if (a.width != e.width || a.height != e.height) {
            return ::testing::AssertionFailure() << "picture " << i << " is " << a.width << "x" << a.height
                                                 << ", expected " << e.width << "x" << e.height;
        }
        if (a.stride != (a.width * 24 + 31) / 32 * 4) return ::testing::AssertionFailure() << "stride " << a.stride;
        for (int row = 0; row < a.height; ++row) {
            if (std::memcmp(a.rows.data() + static_cast<size_t>(row) * a.stride,
                            e.rows.data() + static_cast<size_t>(row) * e.stride, static_cast<size_t>(a.width) * 3) != 0) {
                return ::testing::AssertionFailure() << "picture " << i << " differs in row " << row;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace payloadtest
