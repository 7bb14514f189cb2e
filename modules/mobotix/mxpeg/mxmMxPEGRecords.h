// The records that travel along the MxPEG pipeline: the parser's undecoded frame
// descriptor, the table and audio-block identifications, and the frame information
// that the scan decoder hands to its tile receiver.
#pragma once

#include <cstdint>

// Which Huffman table a DHT entry sets: class 0 (DC) or 1 (AC), number 0..3.
struct mxmHuffmanTableId {
    std::int32_t tableClass = 0;
    std::int32_t number = 0;
};

// One audio block of the stream; the payload follows separately. The two constant
// fields are passed on as the stream's producer set them.
struct mxmAudioBlockInfo {
    std::uint64_t stamp = 0;
    std::uint32_t number = 0;
    std::int32_t reserved0 = 0;
    // Payload bytes (the segment's payload less its 12-byte header).
    std::int32_t length = 0;
    std::int32_t reserved1 = 666;
};

// Sampling of the frame's three components.
enum mxmSamplingMode : std::int32_t {
    mxmSamplingY22U11V11 = 0,
    mxmSamplingY21U11V11 = 1,
};

// One component of a frame (index = component id - 1: luminance, blue, red chroma).
struct mxmMxPEGComponent {
    std::int32_t horizontalFactor = 0; // 0..16
    std::int32_t verticalFactor = 0;   // 0..16
    std::int32_t quantizationTable = 0; // 0..3
    std::int32_t dcTable = 0;           // 0..3
    std::int32_t acTable = 0;           // 0..3
};

// One frame as the parser found it. Pointers refer into the parser's buffer and are
// valid only during decodeFrame.
struct mxmUndecodedMxPEGFrameDescriptor {
    std::int32_t width = 640;
    std::int32_t height = 480;
    std::int32_t tilesAcross = 40;
    std::int32_t tilesDown = 30;
    // The entropy-coded scan, up to and including its closing 0xFF 0xD9.
    const std::uint8_t* scanStart = nullptr;
    std::int32_t scanBytes = 0;
    // The tile map of the frame's "MXM" comment; null when every tile is coded.
    const std::uint8_t* tileMap = nullptr;
    // The bytes the comment holds from the map's start on; a map shorter than the
    // frame's tiles fails the frame.
    std::int32_t tileMapBytes = 0;
    // From the frame's SOI marker to the end of its scan.
    const std::uint8_t* frameStart = nullptr;
    std::int32_t frameBytes = 0;
    std::uint64_t mxfStamp = 0;
    bool mxfStampValid = false;
    std::uint32_t mxfNumber = 0;
    bool mxfNumberValid = false;
    std::int32_t componentCount = 0; // 0..3
    mxmMxPEGComponent components[3];
    std::int32_t samplingMode = mxmSamplingY22U11V11;
};

// Frame information for the tile receiver, once per frame. The three constant fields
// are passed on unchanged.
struct mxmFrameInfo {
    std::uint64_t stamp = 0;
    std::uint64_t number = 0;
    std::int32_t reserved0 = 1000;
    std::int32_t reserved1 = 0;
    std::int32_t reserved2 = 666;
    std::int32_t width = 640;
    std::int32_t height = 480;
};
