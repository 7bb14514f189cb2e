// The media types that FFmpeg's filters pass between them. Codecs and pixel formats
// are named by FFmpeg's own symbols (AVCodecID, AVPixelFormat), carried in the subtype
// and in the format block:
// - FORMAT_FFmpegStream: a demuxed stream as the source filter delivers it, one packet
//   per sample, with the codec parameters a decoder needs (extradata follows the block);
// - FORMAT_FFmpegFrame: decoded pictures, one per sample, planes packed one after the
//   other without padding (av_image_copy_to_buffer with alignment 1).
// Sample times are media times in 100-nanosecond units.
#pragma once

#include "platform/media/ffmpeg/ffmpeg.h"
#include "platform/media/media_type.h"

#include <cstdint>

namespace media::ffmpeg {

constexpr GUID FORMAT_FFmpegStream{0x1f7d3c52, 0x8e0a, 0x4b6f, {0xa3, 0x41, 0x5c, 0x92, 0x0e, 0x7b, 0x66, 0x10}};
constexpr GUID FORMAT_FFmpegFrame{0x6a2e91d4, 0x3b57, 0x4c08, {0x8f, 0x1c, 0xd2, 0x47, 0xa9, 0x05, 0x3e, 0x81}};

// The subtype of a codec's streams and of a pixel format's pictures: the symbol's value
// in the first field of a fixed identifier each.
GUID codecSubtype(AVCodecID codec);
GUID pixelFormatSubtype(AVPixelFormat format);

// The fixed part of a FORMAT_FFmpegStream block; extradataSize bytes follow it.
struct StreamFormat {
    int32_t codecType; // AVMediaType
    int32_t codecId;   // AVCodecID
    uint32_t codecTag;
    int32_t format; // AVPixelFormat of video, AVSampleFormat of audio; -1 unknown
    int32_t width;
    int32_t height;
    int32_t bitsPerCodedSample;
    int32_t bitsPerRawSample;
    int32_t profile;
    int32_t level;
    int32_t videoDelay; // frames a decoder holds back to reorder
    int32_t sampleRate;
    REFERENCE_TIME frameDuration; // of video; 0 for other streams
    uint32_t extradataSize;
    uint32_t reserved;
};

struct FrameFormat {
    int32_t width;
    int32_t height;
    int32_t pixelFormat; // AVPixelFormat
    int32_t reserved;
    REFERENCE_TIME frameDuration;
};

// The type of a demuxed stream; E_OUTOFMEMORY leaves type without a format.
HRESULT streamMediaType(const AVStream* stream, CMediaType* type);
// The block of a FORMAT_FFmpegStream type with its extradata; false when the type is
// another or its block is inconsistent. A capture device's Motion-JPEG stream
// (FORMAT_VideoInfo, 'MJPG') reads as an MJPEG stream of 4:2:2 pictures without
// extradata.
bool readStreamFormat(const AM_MEDIA_TYPE& type, StreamFormat* format, const uint8_t** extradata);

HRESULT frameMediaType(const FrameFormat& format, CMediaType* type);
// False for another type, or a picture that is empty or larger than samples can carry.
// A capture device's uncompressed YUV pictures (FORMAT_VideoInfo with 'YUY2', 'NV12' or
// 'I420') read as packed pictures of that pixel format.
bool readFrameFormat(const AM_MEDIA_TYPE& type, FrameFormat* format);
// Bytes of one packed picture; -1 when the format is unknown or the picture too large.
int64_t packedFrameSize(const FrameFormat& format);

// Bytes that sample buffers holding pictures for swscale carry past the picture: its
// SIMD row code reads and stores whole blocks of pixels, up to a block past the end of
// a row (24 bytes past a 360-pixel row of 24-bit output), and the last row in memory
// has no next row to absorb that.
constexpr int32_t scalerSlack = 256;

// The buffer size for a picture of pictureBytes with that slack; false when it is no
// size that samples can carry.
bool scalerBufferSize(int64_t pictureBytes, int32_t* bufferSize);

} // namespace media::ffmpeg
