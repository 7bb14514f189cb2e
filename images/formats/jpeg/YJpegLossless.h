// Lossless JPEG of our own: the Huffman-coded lossless process (frame marker SOF3),
// which libjpeg-turbo does not decode or encode.
//
// Decoding takes sample precisions of 2 to 8 bits, predictors 1 to 7, any point
// transform, restart intervals and scans of one or several components. A restart
// interval that begins a row starts its prediction afresh; one that begins inside a row
// goes on predicting from the samples before it, as the encoders that write such
// intervals do. The image gets
// the samples as decoded (a precision below 8 leaves the high bits 0): 8-bit grayscale
// for one component, 24-bit RGB for three, never colour-transformed whatever markers
// precede the frame, one 8-bit channel per component without colour space for 2 and for
// 5 to 15 components; four components (CMYK or YCCK) are refused with -6. A precision
// above 8, sampling factors other than 1×1 or a damaged header give -1 "Operation
// failed". Entropy-coded data cut short still gives the image: the missing samples get
// a difference of 0 from their prediction.
//
// Encoding writes what NBIS's encoder writes: a JFIF APP0 segment of version 1.02, the
// frame (8-bit samples, 1 or 3 components), then for every component a scan of its own
// with a Huffman table of its own, optimal for its differences.
#pragma once

#include "core/YStream.h"
#include "images/formats/jpeg/YJpeg.h"
#include "images/formats/jpeg/YJpegDensity.h"

#include <cstddef>
#include <vector>

namespace y::images::jpeg {

// Reads one lossless image. replay holds what the marker scan read from the stream
// (from its start of image on), the stream the rest.
YResult decodeLossless(HYStream stream, const YByte* replay, size_t replaySize, YJpegInfo* pInfo, HYObject* pHImage);

// Predictor 1 to 7 and point transform (low bits dropped, 0 to 7) of an encoding. Saves
// use predictor 4 (left + above - above left) and no point transform.
struct LosslessCoding {
    int predictor = 4;
    int pointTransform = 0;
};

// componentCount planes of width × height 8-bit samples each, rows without gaps.
struct LosslessPlanes {
    const YByte* const* planes = nullptr;
    int componentCount = 0;
    YUInt32 width = 0;
    YUInt32 height = 0;
};

// The whole stream, start to end of image. A side above 65535 fails with -1 "Failed
// to encode image".
YResult encodeLossless(const LosslessPlanes& planes, const JfifDensity& density, const LosslessCoding& coding,
                       std::vector<YByte>* pBytes);

// The lossless save of an image of grayscale or RGB colour space (any other: -10) from
// an 8-bit converted copy, with the JFIF density of its resolutions, written to the
// stream at once.
YResult writeLossless(HYObject hImage, HYStream stream);

} // namespace y::images::jpeg
