// Saved iris records and templates built byte by byte for the tests, independently of
// the library's writers.
#pragma once

#include "biometrics/templates/saved_bytes.h"

#include <cstdint>
#include <vector>

namespace ytest {

// The two feature images of a saved record: the fine and the coarse iris code.
constexpr uint16_t fineCodeWidth = 64, fineCodeHeight = 32;
constexpr uint16_t coarseCodeWidth = 16, coarseCodeHeight = 16;

struct IrisImage {
    uint16_t width;
    uint16_t height;
    Bytes pixels; // empty: a pattern that tells the images apart (see imagePattern)
};

// Byte j of the pattern of image i.
inline YByte imagePattern(int image, size_t j) { return static_cast<YByte>(image * 59 + j * 13 + 5); }

struct IrisRecordLayout {
    YByte version = 0x10;
    YByte headerSize = 16;
    int16_t width = 640;
    int16_t height = 480;
    YByte position = 0;
    YByte quality = 255;
    uint16_t featuresVersion = 0x0501;
    int imageCount = -1; // -1: the number of images given
    std::vector<IrisImage> images;
};

inline std::vector<IrisImage> twoCodeImages()
{
    return {{fineCodeWidth, fineCodeHeight, {}}, {coarseCodeWidth, coarseCodeHeight, {}}};
}

// A saved iris record; its size field counts the header and the images given.
inline Bytes irisRecord(const IrisRecordLayout& layout)
{
    Bytes bytes(layout.headerSize, 0xEE);
    bytes[0] = 'Y';
    bytes[1] = 'I';
    bytes[2] = 'R';
    bytes[3] = layout.version;
    bytes[6] = layout.headerSize;
    putU16(bytes, 7, static_cast<uint16_t>(layout.width));
    putU16(bytes, 9, static_cast<uint16_t>(layout.height));
    bytes[11] = layout.position;
    bytes[12] = layout.quality;
    putU16(bytes, 13, layout.featuresVersion);
    bytes[15] = static_cast<YByte>(layout.imageCount >= 0 ? layout.imageCount : static_cast<int>(layout.images.size()));
    for (size_t i = 0; i < layout.images.size(); ++i) {
        const IrisImage& image = layout.images[i];
        const size_t offset = bytes.size();
        bytes.resize(offset + 4);
        putU16(bytes, offset, image.width);
        putU16(bytes, offset + 2, image.height);
        const size_t pixels = size_t{image.width} * image.height;
        for (size_t j = 0; j < pixels; ++j)
            bytes.push_back(image.pixels.empty() ? imagePattern(static_cast<int>(i), j) : image.pixels[j]);
    }
    putU16(bytes, 4, static_cast<uint32_t>(bytes.size()));
    return bytes;
}

// A saved record of the two code images given (fine 64 x 32, coarse 16 x 16 bytes).
inline Bytes irisCodeRecord(const Bytes& fine, const Bytes& coarse, uint16_t featuresVersion = 0x0501,
                            YByte position = 0)
{
    IrisRecordLayout layout;
    layout.featuresVersion = featuresVersion;
    layout.position = position;
    layout.images = {{fineCodeWidth, fineCodeHeight, fine}, {coarseCodeWidth, coarseCodeHeight, coarse}};
    return irisRecord(layout);
}

inline Bytes irisTemplate(const std::vector<Bytes>& records, YByte headerSize = 10)
{
    return savedTemplate("YIT", records, headerSize);
}

} // namespace ytest
