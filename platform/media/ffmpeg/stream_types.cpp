/*
 * Translates FFmpeg's descriptions of streams and pictures into media types and back.
 * streamMediaType writes a StreamFormat block followed by the codec's extradata, and
 * frameMediaType writes a FrameFormat block. readStreamFormat and readFrameFormat take these apart
 * again and also turn Motion-JPEG, MPEG-2 and uncompressed capture types into the same structures,
 * so their callers handle one form. The subtypes made here carry the codec's or pixel format's
 * number, which the readers compare with the number in the block.
 */
#include "platform/media/ffmpeg/stream_types.h"

#include "platform/media/ffmpeg/media_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace media::ffmpeg {

namespace {

GUID numbered(GUID base, int32_t symbol)
{
    base.Data1 = static_cast<uint32_t>(symbol);
    return base;
}

// The zero in Data1 is the place for the codec or format number. The remaining fields differ
// between the two bases, so a codec and a pixel format with the same number still get different
// subtypes.
constexpr GUID codecSubtypeBase{0, 0x2c4b, 0x4d91, {0xb6, 0x0e, 0x41, 0x73, 0x9d, 0x28, 0xa5, 0xc4}};
constexpr GUID pixelFormatSubtypeBase{0, 0x7e13, 0x4a6d, {0x85, 0x2f, 0x0b, 0xd8, 0x3c, 0x61, 0x94, 0x5e}};

GUID majorTypeOf(AVMediaType type)
{
    if (type == AVMEDIA_TYPE_VIDEO) return MEDIATYPE_Video;
    if (type == AVMEDIA_TYPE_AUDIO) return MEDIATYPE_Audio;
    return MEDIATYPE_Stream;
}

} // namespace

GUID codecSubtype(AVCodecID codec)
{
    return numbered(codecSubtypeBase, codec);
}

GUID pixelFormatSubtype(AVPixelFormat format)
{
    return numbered(pixelFormatSubtypeBase, format);
}

HRESULT streamMediaType(const AVStream* stream, CMediaType* type)
{
    const AVCodecParameters* parameters = stream->codecpar;
    StreamFormat format{};
    format.codecType = parameters->codec_type;
    format.codecId = parameters->codec_id;
    format.codecTag = parameters->codec_tag;
    format.format = parameters->format;
    format.width = parameters->width;
    format.height = parameters->height;
    format.bitsPerCodedSample = parameters->bits_per_coded_sample;
    format.bitsPerRawSample = parameters->bits_per_raw_sample;
    format.profile = parameters->profile;
    format.level = parameters->level;
    format.videoDelay = parameters->video_delay;
    format.sampleRate = parameters->sample_rate;
    format.frameDuration = parameters->codec_type == AVMEDIA_TYPE_VIDEO ? frameDurationOf(stream) : 0;
    format.extradataSize = parameters->extradata != nullptr && parameters->extradata_size > 0
                               ? static_cast<uint32_t>(parameters->extradata_size)
                               : 0;
    // The extradata follows the structure without a gap; readStreamFormat requires the block's
    // length to be exactly this sum.
    std::vector<uint8_t> block(sizeof format + format.extradataSize);
    std::memcpy(block.data(), &format, sizeof format);
    if (format.extradataSize > 0) std::memcpy(block.data() + sizeof format, parameters->extradata, format.extradataSize);

    *type = CMediaType();
    type->majortype = majorTypeOf(parameters->codec_type);
    type->subtype = codecSubtype(parameters->codec_id);
    type->formattype = FORMAT_FFmpegStream;
    type->bTemporalCompression = true;
    return type->SetFormat(block.data(), static_cast<uint32_t>(block.size()));
}

namespace {

// The bitmap header of a FORMAT_VideoInfo type and its picture size; false for another
// type or an empty or oversized picture.
bool readVideoInfo(const AM_MEDIA_TYPE& type, VIDEOINFOHEADER* info, int32_t* width, int32_t* height)
{
    if (!(type.formattype == FORMAT_VideoInfo) || type.pbFormat == nullptr || type.cbFormat < sizeof *info) return false;
    std::memcpy(info, type.pbFormat, sizeof *info);
    // Widened first because the absolute value of INT32_MIN does not fit 32 bits.
    const int64_t rows = std::abs(static_cast<int64_t>(info->bmiHeader.biHeight));
    // The bound is 536,870,911 pixels: 32768x16384 is one too many. Since the width is at least 1,
    // an accepted row count also fits the 32-bit height written below.
    if (info->bmiHeader.biWidth <= 0 || rows == 0 || static_cast<int64_t>(info->bmiHeader.biWidth) * rows > maxFramePixels) {
        return false;
    }
    *width = info->bmiHeader.biWidth;
    *height = static_cast<int32_t>(rows);
    return true;
}

// Capture devices' uncompressed pictures by compression code: their rows are top-down
// whatever the sign of the height, as with every YUV bitmap.
AVPixelFormat pixelFormatOfCompression(uint32_t compression)
{
    if (compression == makeFourcc('Y', 'U', 'Y', '2')) return AV_PIX_FMT_YUYV422;
    if (compression == makeFourcc('N', 'V', '1', '2')) return AV_PIX_FMT_NV12;
    if (compression == makeFourcc('I', '4', '2', '0')) return AV_PIX_FMT_YUV420P;
    return AV_PIX_FMT_NONE;
}

// A Motion-JPEG capture stream ('MJPG' in a video-info block): each sample one picture.
// Webcams send 4:2:2 pictures as a rule; the decoder converts any other sampling to it.
bool readMotionJpeg(const AM_MEDIA_TYPE& type, StreamFormat* format)
{
    VIDEOINFOHEADER info{};
    int32_t width = 0, height = 0;
    if (!readVideoInfo(type, &info, &width, &height) || info.bmiHeader.biCompression != makeFourcc('M', 'J', 'P', 'G')) {
        return false;
    }
    *format = StreamFormat{};
    format->codecType = AVMEDIA_TYPE_VIDEO;
    format->codecId = AV_CODEC_ID_MJPEG;
    format->codecTag = info.bmiHeader.biCompression;
    format->format = AV_PIX_FMT_YUVJ422P;
    format->width = width;
    format->height = height;
    format->frameDuration = info.AvgTimePerFrame > 0 ? info.AvgTimePerFrame : 0;
    return true;
}

// An MPEG-2 video elementary stream as a demultiplexer passes it on (an MPEG2VIDEOINFO
// block): each sample one picture. Main profile, the profile such streams carry, is
// 4:2:0 only. The sequence header, when the block holds one, is the codec's extradata.
bool readMpeg2Video(const AM_MEDIA_TYPE& type, StreamFormat* format, const uint8_t** extradata)
{
    if (!(type.subtype == MEDIASUBTYPE_MPEG2_VIDEO) || !(type.formattype == FORMAT_MPEG2Video) ||
        type.pbFormat == nullptr || type.cbFormat < sizeof(MPEG2VIDEOINFO)) {
        return false;
    }
    MPEG2VIDEOINFO info{};
    std::memcpy(&info, type.pbFormat, sizeof info);
    const BITMAPINFOHEADER& header = info.hdr.bmiHeader;
    // INT32_MIN is refused because its negation, needed for a negative height below, would
    // overflow.
    if (header.biWidth <= 0 || header.biHeight == 0 || header.biHeight == INT32_MIN) return false;
    constexpr size_t headerOffset = offsetof(MPEG2VIDEOINFO, dwSequenceHeader);
    // The subtraction cannot wrap, as the block is at least sizeof(MPEG2VIDEOINFO) long. A header
    // said to be longer than the rest of the block is treated as absent, and the type is still
    // accepted.
    bool headerHeld = info.cbSequenceHeader > 0 && type.cbFormat - headerOffset >= info.cbSequenceHeader;
    *format = StreamFormat{};
    format->codecType = AVMEDIA_TYPE_VIDEO;
    format->codecId = AV_CODEC_ID_MPEG2VIDEO;
    format->format = AV_PIX_FMT_YUV420P;
    format->width = header.biWidth;
    format->height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    format->frameDuration = info.hdr.AvgTimePerFrame > 0 ? info.hdr.AvgTimePerFrame : 0;
    format->extradataSize = headerHeld ? info.cbSequenceHeader : 0;
    // The pointer leads into the type's own format block, so it is valid only as long as that
    // block.
    if (extradata != nullptr) *extradata = headerHeld ? type.pbFormat + headerOffset : nullptr;
    return true;
}

} // namespace

bool readStreamFormat(const AM_MEDIA_TYPE& type, StreamFormat* format, const uint8_t** extradata)
{
    // The three accepted forms have different format types, so at most one matches. When the
    // result is false, *format may have been overwritten and must not be used.
    if (readMotionJpeg(type, format)) {
        if (extradata != nullptr) *extradata = nullptr;
        return true;
    }
    if (readMpeg2Video(type, format, extradata)) return true;
    if (!(type.formattype == FORMAT_FFmpegStream) || type.pbFormat == nullptr || type.cbFormat < sizeof *format) {
        return false;
    }
    std::memcpy(format, type.pbFormat, sizeof *format);
    // The length must match exactly: an extradataSize of 40 needs a block of sizeof(StreamFormat)
    // + 40 bytes, so the pointer handed out below covers bytes that exist.
    if (format->extradataSize != type.cbFormat - sizeof *format) return false;
    // The codec is stated twice, in the subtype and in the block; a type where they disagree is
    // refused.
    if (!(type.subtype == codecSubtype(static_cast<AVCodecID>(format->codecId)))) return false;
    if (extradata != nullptr) *extradata = format->extradataSize > 0 ? type.pbFormat + sizeof *format : nullptr;
    return true;
}

// Gives -1 for an empty or oversized picture or an unknown pixel format. The pixel bound is tested
// in 64 bits before FFmpeg computes the size as an int. Alignment 1 means rows without padding:
// 1280x720 in NV12 takes 1,382,400 bytes.
int64_t packedFrameSize(const FrameFormat& format)
{
    if (format.width <= 0 || format.height <= 0) return -1;
    if (static_cast<int64_t>(format.width) * format.height > maxFramePixels) return -1;
    if (av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format.pixelFormat)) == nullptr) return -1;
    int size = av_image_get_buffer_size(static_cast<AVPixelFormat>(format.pixelFormat), format.width, format.height, 1);
    return size > 0 ? size : -1;
}

bool scalerBufferSize(int64_t pictureBytes, int32_t* bufferSize)
{
    // Comparing with INT32_MAX - scalerSlack, rather than adding first, keeps the sum below within
    // 32 bits. *bufferSize is left alone on false.
    if (pictureBytes <= 0 || pictureBytes > INT32_MAX - scalerSlack) return false;
    *bufferSize = static_cast<int32_t>(pictureBytes) + scalerSlack;
    return true;
}

HRESULT frameMediaType(const FrameFormat& format, CMediaType* type)
{
    *type = CMediaType();
    type->majortype = MEDIATYPE_Video;
    type->subtype = pixelFormatSubtype(static_cast<AVPixelFormat>(format.pixelFormat));
    type->formattype = FORMAT_FFmpegFrame;
    type->bFixedSizeSamples = true;
    int64_t size = packedFrameSize(format);
    // A format without a valid size still yields a type, with sample size 0; readFrameFormat
    // refuses such a type.
    type->lSampleSize = size > 0 ? static_cast<uint32_t>(size) : 0;
    return type->SetFormat(&format, sizeof format);
}

bool readFrameFormat(const AM_MEDIA_TYPE& type, FrameFormat* format)
{
    VIDEOINFOHEADER info{};
    int32_t width = 0, height = 0;
    if (readVideoInfo(type, &info, &width, &height)) {
        const AVPixelFormat pixels = pixelFormatOfCompression(info.bmiHeader.biCompression);
        if (pixels == AV_PIX_FMT_NONE) return false;
        *format = FrameFormat{width, height, pixels, 0, info.AvgTimePerFrame > 0 ? info.AvgTimePerFrame : 0};
        return packedFrameSize(*format) > 0;
    }
    if (!(type.formattype == FORMAT_FFmpegFrame) || type.pbFormat == nullptr || type.cbFormat != sizeof *format) {
        return false;
    }
    std::memcpy(format, type.pbFormat, sizeof *format);
    if (!(type.subtype == pixelFormatSubtype(static_cast<AVPixelFormat>(format->pixelFormat)))) return false;
    // A positive packed size is the last test for both forms, so after a true result
    // packedFrameSize succeeds on the same format.
    return packedFrameSize(*format) > 0;
}

} // namespace media::ffmpeg
