// Coded streams made at test time for the payload decoders: H.264 from libx264 and JPEG
// from FFmpeg's MJPEG encoder, cut into RTP packets by FFmpeg's RTP muxer; JPEG files
// from libjpeg cut into RFC 2435 packets by a small packetiser of the tests; and the
// pictures that FFmpeg decodes from the same coded data directly.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace payloadtest {

// One RGB picture, rows of stride bytes (the image library's default stride).
struct Picture {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<uint8_t> rows;
};

// A coded stream: its access units (or JPEG files) in order, and the picture size of
// each.
struct CodedStream {
    std::vector<std::vector<uint8_t>> units;
    std::vector<std::pair<int, int>> sizes;
    std::vector<uint8_t> parameterSets; // H.264: the first SPS and PPS, each after 00 00 00 01
    int pixelFormat = -1;               // JPEG: the encoder's AVPixelFormat
};

// RTP packets as the receiver queues them (header words in host order), with the fmtp
// text of the SDP that the muxer describes the stream with.
struct RtpStream {
    std::vector<std::vector<uint8_t>> packets;
    std::string fmtp;
    // Every datagram as the muxer wrote it (network order), RTCP included, in order.
    std::vector<std::vector<uint8_t>> datagrams;
};

// A test picture of the given size; frame changes what it shows.
void fillTestPicture(int frame, int width, int height, uint8_t* y, int yStride, uint8_t* u, uint8_t* v,
                     int chromaStride, int chromaWidth, int chromaHeight);

// Fills the planes of picture frame (the arguments of fillTestPicture).
using FrameFill = std::function<void(int frame, int width, int height, uint8_t* y, int yStride, uint8_t* u,
                                     uint8_t* v, int chromaStride, int chromaWidth, int chromaHeight)>;

// H.264 by libx264: count pictures of each size in turn, in-band parameter sets, no
// B-frames, slices per picture.
CodedStream encodeH264(const std::vector<std::pair<int, int>>& sizes, int countPerSize, int slices = 1,
                       const FrameFill& fill = fillTestPicture);

// JPEG by FFmpeg's MJPEG encoder with the standard Huffman tables; type 0 is 4:2:2,
// type 1 4:2:0.
CodedStream encodeMjpeg(int width, int height, int count, int type, const FrameFill& fill = fillTestPicture);

// JPEG by libjpeg at quality q, type 0 (4:2:2) or 1 (4:2:0), restart interval in MCUs
// (0 for none).
std::vector<uint8_t> encodeLibjpeg(int width, int height, int quality, int type, int restartInterval, int frame);

// The RTP muxer's packets of the stream; mode0 asks for single NAL unit packets only.
RtpStream muxRtp(const CodedStream& stream, bool h264, int packetSize, bool mode0 = false);

// A JPEG file cut into RFC 2435 packets with Q below 128 (no tables in the packets);
// restart marker headers when the file has a DRI segment.
std::vector<std::vector<uint8_t>> packetiseJpeg(const std::vector<uint8_t>& file, int q, int type,
                                                size_t payloadSize, uint16_t firstSequence = 0);

// An RTP packet around a payload, as the receiver queues it.
std::vector<uint8_t> rtpPacket(const std::vector<uint8_t>& payload, bool marker, uint16_t sequence = 0,
                               int payloadType = 96);

// FFmpeg decoding the units directly, every picture converted like the decoders do.
std::vector<Picture> decodeDirectly(const CodedStream& stream, bool h264);

} // namespace payloadtest
