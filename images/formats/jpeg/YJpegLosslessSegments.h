// The marker segments that a lossless JPEG stream's decoder reads, parsed from their
// bodies (the bytes after the two length bytes). A parse gives false for a segment that
// the decoder cannot take: damaged, or of a kind it does not decode.
#pragma once

#include "images/formats/YHuffmanTables.h"
#include "images/formats/jpeg/YJpegDensity.h"
#include "images/formats/jpeg/YJpegLosslessInput.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace y::images::jpeg {

// Marker codes of the segments read.
inline constexpr int markerSoi = 0xD8;
inline constexpr int markerEoi = 0xD9;
inline constexpr int markerSos = 0xDA;
inline constexpr int markerDht = 0xC4;
inline constexpr int markerDri = 0xDD;
inline constexpr int markerApp0 = 0xE0;

// Reads a segment's length and body; false when the stream ends inside it.
bool readSegmentBody(LosslessInput& input, std::vector<uint8_t>* pBody);

struct FrameComponent {
    int id = 0;
    int horizontalSampling = 1;
    int verticalSampling = 1;
};

// The frame header: sample precision in bits, size and components.
struct Frame {
    int precision = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<FrameComponent> components;
};
bool parseFrame(const std::vector<uint8_t>& body, Frame* pFrame);

// Huffman tables by destination 0 to 3; the lossless process codes with the tables of
// class 0, so those of class 1 are checked and dropped.
using HuffmanTables = std::array<std::optional<huffman::DecodingTable>, 4>;
bool parseHuffmanTables(const std::vector<uint8_t>& body, HuffmanTables* pTables);

// The restart interval in MCUs; 0 for none.
bool parseRestartInterval(const std::vector<uint8_t>& body, uint32_t* pInterval);

// A JFIF APP0 segment's density; other APP0 segments leave *pSeen alone.
void parseApp0(const std::vector<uint8_t>& body, bool* pSeen, JfifDensity* pDensity);

struct ScanComponent {
    size_t frameIndex = 0; // the component's place in the frame
    int table = 0;         // Huffman table destination
};

// The scan header: its components, the predictor (start of spectral selection in the
// header) and the point transform (successive approximation low bits).
struct Scan {
    std::vector<ScanComponent> components;
    int predictor = 0;
    int pointTransform = 0;
};
// Checks the header against the frame and the tables defined so far.
bool parseScan(const std::vector<uint8_t>& body, const Frame& frame, const HuffmanTables& tables,
                        Scan* pScan);

} // namespace y::images::jpeg
