// The JPEG 2000 codec inside the image library: its reading and writing of one image
// on a stream, the library-default settings, and the steps the reader is built from.
#pragma once

#include "images/formats/jpeg2000/YJp2Boxes.h"
#include "images/formats/jpeg2000/YJpeg2000.h"

#include <openjpeg.h>

#include <vector>

namespace y::images::jpeg2000Codec {

// One image from the stream's position to its end; fills *(YJpeg2000Info*)pInfo, when
// given, once the codestream is decoded.
YResult read(HYStream hStream, void* pInfo, HYImage* pHImage);
// The checks every save runs with its settings (a YJpeg2000WriteInfo); see YJpeg2000.h.
YResult checkCanWrite(HYImage hImage, const void* pWriteInfo, YBool* pResult);
// Writes the image with the settings after the check accepted it.
YResult write(HYImage hImage, const void* pWriteInfo, HYStream hStream);

// The number of the library-default settings among the profiles.
inline constexpr YJpeg2000Profile defaultProfile = 0;

// The resolution count the encoder is given: the requested one brought into 1 to
// ⌊log2(smaller side)⌋ + 1, the most OpenJPEG accepts for the image.
YInt32 usableResolutionCount(YInt32 requested, YUInt32 width, YUInt32 height);

// Where the image's channels come from, after the JP2 layer's palette, component
// mapping and channel definitions.
struct ChannelLayout {
    bool keepsPalette = false;      // one index component into the 256-entry palette
    std::vector<YUInt32> source;    // channel i: component source[i], or palette column with a palette
};

// The layout of a decoded image with the header's boxes: -6 for boxes that cannot be
// represented, -1 for damaged ones. Every index the boxes give is checked here.
YResult channelLayoutFor(const jp2::Header& header, const opj_image_t& image, ChannelLayout* pLayout);

// sYCC to RGB in place over the first three planes of unsigned samples of 8, 16 or 32
// bits (-6 for anything else).
YResult convertSyccToRgb(YImage& image);

} // namespace y::images::jpeg2000Codec
