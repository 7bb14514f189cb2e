// libjpeg-turbo as the reference for MxPEG decoding: a full MxPEG frame with its tables
// is a baseline JPEG.
#pragma once

#include "support/mxpeg_stream_writer.h"

#include <array>
#include <vector>

namespace mxpegtest {

// Decodes to YCbCr with the accurate integer transform and plain (replicating) chroma
// upsampling, then converts with the MxPEG decoder's own colour equations.
RgbPicture decodeWithMxpegColours(const Bytes& jpeg);

// The YCbCr samples (accurate integer transform, chroma replicated to every pixel it
// covers), three a pixel in an RgbPicture.
RgbPicture decodeToYCbCr(const Bytes& jpeg);

// libjpeg-turbo's own decoding to RGB, with its default settings.
RgbPicture decodeToRgb(const Bytes& jpeg);

// The quantised coefficients of a baseline JPEG as libjpeg-turbo reads them back: per
// component its blocks (natural order) row by row, whole MCUs, and its quantisation
// table.
struct JpegCoefficients {
    struct Component {
        int id = 0;
        int horizontalFactor = 0;
        int verticalFactor = 0;
        int blocksAcross = 0;
        int blocksDown = 0;
        std::vector<std::array<std::int16_t, 64>> blocks;
        std::array<std::uint16_t, 64> quantization{}; // natural order
        const std::array<std::int16_t, 64>& block(int x, int y) const
        {
            return blocks[static_cast<std::size_t>(y) * static_cast<std::size_t>(blocksAcross) + static_cast<std::size_t>(x)];
        }
    };
    int width = 0;
    int height = 0;
    int quantizationTableOfRed = 0;
    std::vector<Component> components;
};

// Throws std::runtime_error when libjpeg-turbo cannot read the image.
JpegCoefficients readJpegCoefficients(const Bytes& jpeg);

} // namespace mxpegtest
