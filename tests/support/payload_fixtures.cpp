#include "support/payload_fixtures.h"

#include "modules/rtsp/RtpPacket.h"
#include "platform/media/ffmpeg/ffmpeg.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <jpeglib.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace payloadtest {

namespace {

using media::ffmpeg::CodecContextPtr;
using media::ffmpeg::FramePtr;
using media::ffmpeg::PacketPtr;

// The encoders' and decoders' reports would bury the test output.
const bool quiet = [] {
    av_log_set_level(getenv("DBG") ? AV_LOG_DEBUG : AV_LOG_QUIET);
    return true;
}();

void check(bool ok, const char* what)
{
    (void)quiet;
    if (!ok) throw std::runtime_error(what);
}

FramePtr makeFrame(AVPixelFormat format, int width, int height, int index, const FrameFill& fill)
{
    FramePtr frame(av_frame_alloc());
    frame->format = format;
    frame->width = width;
    frame->height = height;
    check(av_frame_get_buffer(frame.get(), 0) == 0, "av_frame_get_buffer");
    int chromaHeight = format == AV_PIX_FMT_YUVJ422P ? height : (height + 1) / 2;
    fill(index, width, height, frame->data[0], frame->linesize[0], frame->data[1], frame->data[2],
                    frame->linesize[1], (width + 1) / 2, chromaHeight);
    frame->pts = index;
    return frame;
}

void drain(AVCodecContext* encoder, CodedStream* stream, int width, int height)
{
    PacketPtr packet(av_packet_alloc());
    while (avcodec_receive_packet(encoder, packet.get()) == 0) {
        stream->units.emplace_back(packet->data, packet->data + packet->size);
        stream->sizes.emplace_back(width, height);
        av_packet_unref(packet.get());
    }
}

// The parameter sets (NAL types 7 and 8) of Annex B data, each after a 4-byte start code.
std::vector<uint8_t> parameterSetsOf(const std::vector<uint8_t>& unit)
{
    std::vector<uint8_t> sets;
    size_t at = 0;
    auto nextStart = [&](size_t from) {
        for (size_t i = from; i + 3 <= unit.size(); ++i) {
            if (unit[i] == 0 && unit[i + 1] == 0 && unit[i + 2] == 1) return i;
        }
        return unit.size();
    };
    at = nextStart(0);
    while (at < unit.size()) {
        size_t begin = at + 3;
        size_t end = nextStart(begin);
        size_t last = end;
        while (last > begin && unit[last - 1] == 0) --last; // the zero of a 4-byte start code
        int type = unit[begin] & 0x1F;
        if (type == 7 || type == 8) {
            const uint8_t code[4] = {0, 0, 0, 1};
            sets.insert(sets.end(), code, code + 4);
            sets.insert(sets.end(), unit.begin() + static_cast<ptrdiff_t>(begin), unit.begin() + static_cast<ptrdiff_t>(last));
        }
        at = end;
    }
    return sets;
}

struct MuxOutput {
    std::vector<std::vector<uint8_t>> datagrams;
};

int writeDatagram(void* opaque, uint8_t* data, int size)
{
    static_cast<MuxOutput*>(opaque)->datagrams.emplace_back(data, data + size);
    return size;
}

} // namespace

void fillTestPicture(int frame, int width, int height, uint8_t* y, int yStride, uint8_t* u, uint8_t* v,
                     int chromaStride, int chromaWidth, int chromaHeight)
{
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            int value = (column * 3 + row * 2 + frame * 7) & 0xFF;
            // A moving square with a sharp edge, and some texture.
            int left = (frame * 9) % (width > 40 ? width - 40 : 1);
            if (column >= left && column < left + 40 && row >= 60 && row < 100) value = 235;
            if (((column / 4) ^ (row / 4)) & 1) value = (value + 40) & 0xFF;
            y[row * yStride + column] = static_cast<uint8_t>(value);
        }
    }
    for (int row = 0; row < chromaHeight; ++row) {
        for (int column = 0; column < chromaWidth; ++column) {
            u[row * chromaStride + column] = static_cast<uint8_t>(128 + ((column + frame * 3) % 64) - 32);
            v[row * chromaStride + column] = static_cast<uint8_t>(128 + ((row * 2 + frame) % 80) - 40);
        }
    }
}

CodedStream encodeH264(const std::vector<std::pair<int, int>>& sizes, int countPerSize, int slices,
                       const FrameFill& fill)
{
    CodedStream stream;
    int index = 0;
    for (auto [width, height] : sizes) {
        const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
        check(codec != nullptr, "no libx264 encoder");
        CodecContextPtr encoder(avcodec_alloc_context3(codec));
        encoder->width = width;
        encoder->height = height;
        encoder->pix_fmt = AV_PIX_FMT_YUV420P;
        encoder->time_base = AVRational{1, 25};
        encoder->gop_size = 6;
        encoder->max_b_frames = 0;
        encoder->thread_count = 1;
        av_opt_set(encoder->priv_data, "preset", "veryfast", 0);
        av_opt_set(encoder->priv_data, "tune", "zerolatency", 0);
        std::string params = "slices=" + std::to_string(slices) + ":repeat-headers=1";
        av_opt_set(encoder->priv_data, "x264-params", params.c_str(), 0);
        check(avcodec_open2(encoder.get(), codec, nullptr) == 0, "open libx264");
        for (int i = 0; i < countPerSize; ++i, ++index) {
            FramePtr frame = makeFrame(AV_PIX_FMT_YUV420P, width, height, index, fill);
            frame->pts = i;
            check(avcodec_send_frame(encoder.get(), frame.get()) == 0, "encode");
            drain(encoder.get(), &stream, width, height);
        }
        avcodec_send_frame(encoder.get(), nullptr);
        drain(encoder.get(), &stream, width, height);
    }
    check(!stream.units.empty(), "no H.264 output");
    stream.parameterSets = parameterSetsOf(stream.units.front());
    return stream;
}

CodedStream encodeMjpeg(int width, int height, int count, int type, const FrameFill& fill)
{
    CodedStream stream;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    check(codec != nullptr, "no MJPEG encoder");
    CodecContextPtr encoder(avcodec_alloc_context3(codec));
    encoder->width = width;
    encoder->height = height;
    encoder->pix_fmt = type == 0 ? AV_PIX_FMT_YUVJ422P : AV_PIX_FMT_YUVJ420P;
    encoder->time_base = AVRational{1, 25};
    encoder->flags |= AV_CODEC_FLAG_QSCALE;
    encoder->global_quality = FF_QP2LAMBDA * 4;
    av_opt_set(encoder->priv_data, "huffman", "default", 0);
    // Both tables written, so that the RTP muxer sends two.
    av_opt_set_int(encoder->priv_data, "force_duplicated_matrix", 1, 0);
    check(avcodec_open2(encoder.get(), codec, nullptr) == 0, "open MJPEG encoder");
    stream.pixelFormat = encoder->pix_fmt;
    for (int i = 0; i < count; ++i) {
        FramePtr frame = makeFrame(encoder->pix_fmt, width, height, i, fill);
        frame->quality = encoder->global_quality;
        check(avcodec_send_frame(encoder.get(), frame.get()) == 0, "encode");
        drain(encoder.get(), &stream, width, height);
    }
    return stream;
}

std::vector<uint8_t> encodeLibjpeg(int width, int height, int quality, int type, int restartInterval, int frame)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_YCbCr;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.comp_info[0].h_samp_factor = 2;
    cinfo.comp_info[0].v_samp_factor = type == 0 ? 1 : 2;
    cinfo.restart_interval = static_cast<unsigned int>(restartInterval);
    jpeg_start_compress(&cinfo, TRUE);
    // Full-resolution planes of the test picture, interleaved per pixel.
    std::vector<uint8_t> luma(static_cast<size_t>(width) * height), cb(luma.size()), cr(luma.size());
    fillTestPicture(frame, width, height, luma.data(), width, cb.data(), cr.data(), width, width, height);
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        size_t y = cinfo.next_scanline;
        for (int x = 0; x < width; ++x) {
            row[x * 3] = luma[y * width + x];
            row[x * 3 + 1] = cb[y * width + x];
            row[x * 3 + 2] = cr[y * width + x];
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> file(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return file;
}

RtpStream muxRtp(const CodedStream& stream, bool h264, int packetSize, bool mode0)
{
    AVFormatContext* muxer = nullptr;
    check(avformat_alloc_output_context2(&muxer, nullptr, "rtp", nullptr) >= 0, "rtp muxer");
    AVStream* video = avformat_new_stream(muxer, nullptr);
    video->time_base = AVRational{1, 90000};
    AVCodecParameters* parameters = video->codecpar;
    parameters->codec_type = AVMEDIA_TYPE_VIDEO;
    parameters->codec_id = h264 ? AV_CODEC_ID_H264 : AV_CODEC_ID_MJPEG;
    parameters->width = stream.sizes.front().first;
    parameters->height = stream.sizes.front().second;
    if (!h264) parameters->format = stream.pixelFormat;
    if (h264) {
        parameters->extradata = static_cast<uint8_t*>(av_mallocz(stream.parameterSets.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        std::memcpy(parameters->extradata, stream.parameterSets.data(), stream.parameterSets.size());
        parameters->extradata_size = static_cast<int>(stream.parameterSets.size());
    }
    MuxOutput output;
    const int bufferSize = 65536;
    auto* buffer = static_cast<uint8_t*>(av_malloc(bufferSize));
    muxer->pb = avio_alloc_context(buffer, bufferSize, 1, &output, nullptr, writeDatagram, nullptr);
    muxer->pb->max_packet_size = packetSize;
    muxer->flags |= AVFMT_FLAG_CUSTOM_IO;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "rtpflags", mode0 ? "skip_rtcp+h264_mode0" : "skip_rtcp", 0);
    check(avformat_write_header(muxer, &options) >= 0, "rtp header");
    av_dict_free(&options);

    char sdp[4096] = {};
    check(av_sdp_create(&muxer, 1, sdp, sizeof sdp) == 0, "av_sdp_create");
    RtpStream result;
    if (const char* fmtp = std::strstr(sdp, "a=fmtp:")) {
        fmtp = std::strchr(fmtp, ' ') + 1;
        result.fmtp.assign(fmtp, std::strcspn(fmtp, "\r\n"));
    }

    PacketPtr packet(av_packet_alloc());
    for (size_t i = 0; i < stream.units.size(); ++i) {
        const std::vector<uint8_t>& unit = stream.units[i];
        check(av_new_packet(packet.get(), static_cast<int>(unit.size())) == 0, "packet");
        std::memcpy(packet->data, unit.data(), unit.size());
        packet->pts = packet->dts = static_cast<int64_t>(i) * 3600;
        packet->stream_index = 0;
        // A new picture size comes with its own parameter sets in the unit.
        check(av_write_frame(muxer, packet.get()) >= 0, "av_write_frame");
        av_packet_unref(packet.get());
    }
    av_write_trailer(muxer);
    av_freep(&muxer->pb->buffer);
    avio_context_free(&muxer->pb);
    avformat_free_context(muxer);

    result.datagrams = output.datagrams;
    const int payloadType = h264 ? 96 : 26;
    for (std::vector<uint8_t>& datagram : output.datagrams) {
        if (RtpCheckPacket(datagram.data(), datagram.size(), payloadType) == 0) result.packets.push_back(datagram);
    }
    return result;
}

std::vector<uint8_t> rtpPacket(const std::vector<uint8_t>& payload, bool marker, uint16_t sequence, int payloadType)
{
    std::vector<uint8_t> packet(RtpHeaderSize + payload.size());
    packet[0] = 0x80;
    packet[1] = static_cast<uint8_t>((marker ? 0x80 : 0) | payloadType);
    std::memcpy(packet.data() + 2, &sequence, 2); // host order, as queued
    if (!payload.empty()) std::memcpy(packet.data() + RtpHeaderSize, payload.data(), payload.size());
    return packet;
}

std::vector<std::vector<uint8_t>> packetiseJpeg(const std::vector<uint8_t>& file, int q, int type,
                                                size_t payloadSize, uint16_t firstSequence)
{
    // The scan data: after the SOS segment, up to the EOI at the end. A DRI segment
    // gives the restart interval.
    size_t at = 2;
    int restartInterval = 0;
    int width = 0, height = 0;
    for (;;) {
        check(at + 4 <= file.size() && file[at] == 0xFF, "JPEG marker");
        uint8_t code = file[at + 1];
        size_t length = static_cast<size_t>(file[at + 2]) << 8 | file[at + 3];
        if (code == 0xDD) restartInterval = file[at + 4] << 8 | file[at + 5];
        if (code == 0xC0) {
            height = file[at + 5] << 8 | file[at + 6];
            width = file[at + 7] << 8 | file[at + 8];
        }
        at += 2 + length;
        if (code == 0xDA) break;
    }
    size_t end = file.size() - 2;
    std::vector<std::vector<uint8_t>> packets;
    uint16_t sequence = firstSequence;
    for (size_t offset = 0; at + offset < end;) {
        size_t count = std::min(payloadSize, end - at - offset);
        std::vector<uint8_t> payload = {0,
                                        static_cast<uint8_t>(offset >> 16),
                                        static_cast<uint8_t>(offset >> 8),
                                        static_cast<uint8_t>(offset),
                                        static_cast<uint8_t>(type | (restartInterval != 0 ? 64 : 0)),
                                        static_cast<uint8_t>(q),
                                        static_cast<uint8_t>(width / 8),
                                        static_cast<uint8_t>(height / 8)};
        if (restartInterval != 0) {
            // Whole frame in one chunk of restart intervals: first and last bits set.
            for (uint8_t byte : {static_cast<uint8_t>(restartInterval >> 8), static_cast<uint8_t>(restartInterval),
                                 uint8_t{0xFF}, uint8_t{0xFF}})
                payload.push_back(byte);
        }
        payload.insert(payload.end(), file.begin() + static_cast<ptrdiff_t>(at + offset),
                       file.begin() + static_cast<ptrdiff_t>(at + offset + count));
        offset += count;
        packets.push_back(rtpPacket(payload, at + offset >= end, sequence++, 26));
    }
    return packets;
}

std::vector<Picture> decodeDirectly(const CodedStream& stream, bool h264)
{
    const AVCodec* codec = avcodec_find_decoder(h264 ? AV_CODEC_ID_H264 : AV_CODEC_ID_MJPEG);
    CodecContextPtr decoder(avcodec_alloc_context3(codec));
    decoder->thread_count = 1;
    check(avcodec_open2(decoder.get(), codec, nullptr) == 0, "open decoder");
    FramePtr frame(av_frame_alloc());
    PacketPtr packet(av_packet_alloc());
    std::vector<Picture> pictures;
    auto receive = [&] {
        while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
            Picture picture;
            picture.width = frame->width;
            picture.height = frame->height;
            picture.stride = (frame->width * 24 + 31) / 32 * 4;
            // Room after the rows for the scaler's overrun at some widths.
            picture.rows.resize(static_cast<size_t>(picture.stride) * picture.height + 256);
            SwsContext* scaler = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                                frame->width, frame->height, AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr,
                                                nullptr, nullptr);
            uint8_t* rows[4] = {picture.rows.data()};
            int strides[4] = {picture.stride};
            sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, rows, strides);
            sws_freeContext(scaler);
            pictures.push_back(std::move(picture));
            av_frame_unref(frame.get());
        }
    };
    for (const std::vector<uint8_t>& unit : stream.units) {
        check(av_new_packet(packet.get(), static_cast<int>(unit.size())) == 0, "packet");
        std::memcpy(packet->data, unit.data(), unit.size());
        avcodec_send_packet(decoder.get(), packet.get());
        av_packet_unref(packet.get());
        receive();
    }
    avcodec_send_packet(decoder.get(), nullptr);
    receive();
    return pictures;
}

} // namespace payloadtest
