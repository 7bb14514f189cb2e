// The classes of the media layer that FFmpeg provides, and their registration: the
// source filter (a source class, for AddSourceFilter), the video decoder and the
// colour converter (intermediate classes, which a graph's Connect inserts in that
// order), the media detector (CLSID_MediaDet) and the MPEG-2 demultiplexer
// (CLSID_MPEG2Demultiplexer).
#pragma once

#include "platform/media/interfaces.h"

#include <cstdint>

namespace media::ffmpeg {

constexpr CLSID CLSID_FfmpegSource{0x8d0f6a41, 0x2c7e, 0x4e15, {0xb9, 0x3a, 0x70, 0x1d, 0xe4, 0x52, 0x8c, 0x36}};
constexpr CLSID CLSID_VideoDecoder{0x4b92e7c0, 0x5a13, 0x4f8d, {0x86, 0x27, 0x3e, 0xc1, 0x90, 0xa4, 0x5b, 0xf2}};
constexpr CLSID CLSID_ColourConverter{0xe61c3d09, 0x7f24, 0x4a50, {0x9d, 0x85, 0x12, 0x6b, 0xf3, 0x08, 0xc7, 0x4e}};

// Registers the five classes once per process; later calls do nothing. FFmpeg's own
// console messages are limited to fatal ones: failures are reported by results.
void registerFfmpegMediaClasses();

// Pictures that video decoders have decoded in this process: what a test reads to see
// how much decoding a seek cost.
int64_t decodedPictureCount();

} // namespace media::ffmpeg
