// Parsing the frame, table, restart, JFIF and scan segments of a lossless JPEG stream.
#include "images/formats/jpeg/YJpegLosslessSegments.h"

#include <algorithm>
#include <cstring>

namespace y::images::jpeg {
namespace {

uint32_t bigEndian16(const uint8_t* bytes) { return uint32_t{bytes[0]} << 8 | bytes[1]; }

// The frame's component count that the image can hold as channels.
constexpr size_t maxComponents = 15;
// Components in one scan.
constexpr size_t maxScanComponents = 4;

} // namespace

bool readSegmentBody(LosslessInput& input, std::vector<uint8_t>* pBody)
{
    const int high = input.nextByte();
    const int low = input.nextByte();
    if (high < 0 || low < 0) return false;
    const int length = high << 8 | low;
    pBody->clear();
    for (int i = 2; i < length; ++i) {
        const int value = input.nextByte();
        if (value < 0) return false;
        pBody->push_back(static_cast<uint8_t>(value));
    }
    return true;
}

bool parseFrame(const std::vector<uint8_t>& body, Frame* pFrame)
{
    if (body.size() < 6) return false;
    Frame frame;
    frame.precision = body[0];
    frame.height = bigEndian16(&body[1]);
    frame.width = bigEndian16(&body[3]);
    const size_t count = body[5];
    if (count == 0 || count > maxComponents || body.size() != 6 + 3 * count) return false;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* entry = &body[6 + 3 * i];
        frame.components.push_back({entry[0], entry[1] >> 4, entry[1] & 0xF});
    }
    *pFrame = std::move(frame);
    return true;
}

bool parseHuffmanTables(const std::vector<uint8_t>& body, HuffmanTables* pTables)
{
    size_t at = 0;
    while (at < body.size()) {
        const int tableClass = body[at] >> 4;
        const int destination = body[at] & 0xF;
        if (tableClass > 1 || destination > 3 || body.size() - at < 17) return false;
        const uint8_t* counts = &body[at + 1];
        size_t symbolCount = 0;
        for (int i = 0; i < huffman::maxCodeLength; ++i) symbolCount += counts[i];
        at += 17;
        if (symbolCount > 256 || body.size() - at < symbolCount) return false;
        huffman::DecodingTable table;
        if (!huffman::buildDecodingTable(counts, huffman::maxCodeLength, &body[at], symbolCount, &table)) {
            return false;
        }
        at += symbolCount;
        if (tableClass == 0) (*pTables)[static_cast<size_t>(destination)] = std::move(table);
    }
    return true;
}

bool parseRestartInterval(const std::vector<uint8_t>& body, uint32_t* pInterval)
{
    if (body.size() != 2) return false;
    *pInterval = bigEndian16(body.data());
    return true;
}

void parseApp0(const std::vector<uint8_t>& body, bool* pSeen, JfifDensity* pDensity)
{
    // "JFIF", a zero byte, the version (2 bytes), the unit and the two densities.
    constexpr size_t jfifLength = 14;
    if (body.size() < jfifLength || std::memcmp(body.data(), "JFIF", 5) != 0) return;
    *pSeen = true;
    *pDensity = {body[7], static_cast<uint16_t>(bigEndian16(&body[8])), static_cast<uint16_t>(bigEndian16(&body[10]))};
}

bool parseScan(const std::vector<uint8_t>& body, const Frame& frame, const HuffmanTables& tables,
                        Scan* pScan)
{
    if (body.empty()) return false;
    const size_t count = body[0];
    if (count == 0 || count > maxScanComponents || body.size() != 4 + 2 * count) return false;
    Scan scan;
    for (size_t i = 0; i < count; ++i) {
        const int id = body[1 + 2 * i];
        const int table = body[2 + 2 * i] >> 4;
        const auto found = std::find_if(frame.components.begin(), frame.components.end(),
                                        [id](const FrameComponent& c) { return c.id == id; });
        if (found == frame.components.end() || table > 3 || !tables[static_cast<size_t>(table)]) {
            return false;
        }
        const auto index = static_cast<size_t>(found - frame.components.begin());
        for (const ScanComponent& earlier : scan.components) {
            if (earlier.frameIndex == index) return false;
        }
        scan.components.push_back({index, table});
    }
    const uint8_t* tail = &body[1 + 2 * count];
    scan.predictor = tail[0];
    const int end = tail[1];
    const int high = tail[2] >> 4;
    scan.pointTransform = tail[2] & 0xF;
    // Predictor 1 to 7, no spectral end or high bits, and fewer dropped bits than the
    // samples have.
    if (scan.predictor < 1 || scan.predictor > 7 || end != 0 || high != 0 || scan.pointTransform >= frame.precision) {
        return false;
    }
    *pScan = std::move(scan);
    return true;
}

} // namespace y::images::jpeg
