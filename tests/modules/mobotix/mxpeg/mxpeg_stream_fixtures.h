// Stream pieces for the MxPEG parser and decoder tests: segments built byte by byte, a
// stream source that serves its bytes in planned chunks, and a frame receiver that
// records every call it gets as text (so that two runs compare as a whole).
#pragma once

#include "modules/mobotix/mxpeg/MxInterfaces.h"

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// The left side is taken by value, so a chain of pieces extends one temporary. The operator is in
// the global namespace while the vector belongs to std, so another operator+ in an enclosing
// namespace would hide it.
inline Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline Bytes textBytes(const std::string& text)
{
    // The bytes are the characters alone, with no terminating zero.
    return Bytes(text.begin(), text.end());
}

inline Bytes marker(std::uint8_t code)
{
    return {0xFF, code};
}

// A marker and its segment: the length counts itself.
inline Bytes segment(std::uint8_t code, const Bytes& payload)
{
    // The length is written high byte first: a payload of 3 bytes gives 5, written as 00 05. It
    // has two bytes, so the payload may hold at most 65533.
    const std::size_t length = payload.size() + 2;
    return Bytes{0xFF, code, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)} + payload;
}

// Serves its bytes; each read stops at the next cut (positions in the stream).
class ChunkedSource : public mxmObject, public virtual mx::IStreamSource {
public:
    ChunkedSource(Bytes bytes, std::vector<std::size_t> cuts) : bytes_(std::move(bytes)), cuts_(std::move(cuts)) {}
    std::int32_t read(std::uint8_t* buffer, std::int32_t maxBytes) override
    {
        // With 10 bytes, cuts at 4 and 7 and maxBytes 8, the first read is limited to 8 and then
        // to the cut at 4. The next starts at 4 and stops at 7, and the third returns the last 3
        // bytes.
        std::size_t end = std::min(bytes_.size(), position_ + static_cast<std::size_t>(maxBytes));
        for (std::size_t cut : cuts_) {
            // A cut at the current position is passed over, otherwise the read would return 0 and
            // never advance. The end only ever shrinks, so the cuts may come in any order.
            if (cut > position_ && cut < end) {
                end = cut;
            }
        }
        std::copy(bytes_.begin() + static_cast<std::ptrdiff_t>(position_),
                  bytes_.begin() + static_cast<std::ptrdiff_t>(end), buffer);
        // Once the bytes are used up the count is 0.
        const auto count = static_cast<std::int32_t>(end - position_);
        position_ = end;
        return count;
    }
    bool hasData() override { return position_ < bytes_.size(); }
    bool errorState() override { return errorSet; }
    // The flag is only remembered for the test to inspect; read() goes on serving bytes
    // regardless.
    void setErrorState() override { errorSet = true; }
    bool activate() override { return true; }

    bool errorSet = false;

private:
    Bytes bytes_;
    std::vector<std::size_t> cuts_;
    std::size_t position_ = 0;
};

inline std::string hexOf(const std::uint8_t* bytes, std::size_t count)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// Records the frame receiver calls as text lines.
class RecordingFrameReceiver : public mxmObject, public virtual mx::IUndecodedMxPEGFrameReceiver {
public:
    void setQuantizationTable(std::int32_t index, const std::uint8_t* table) override
    {
        // The table must have 64 readable bytes, as no length comes with it.
        calls.push_back("quant " + std::to_string(index) + " " + hexOf(table, 64));
    }
    void setHuffmanTable(mxmHuffmanTableId id, const std::uint8_t* table) override
    {
        // The first 16 bytes count the codes of each length and the symbols follow, so the sum
        // gives the table's size: counts adding up to 3 mean 19 bytes are recorded.
        std::size_t symbols = 0;
        for (int i = 0; i < 16; ++i) {
            symbols += table[i];
        }
        calls.push_back("huffman " + std::to_string(id.tableClass) + "/" + std::to_string(id.number) + " " +
                        hexOf(table, 16 + symbols));
    }
    // What the descriptor points to is turned into text during the call, so the record does not
    // depend on the buffers afterwards. Optional parts add words only when present, so their
    // absence shows in a comparison too.
    std::int32_t decodeFrame(const mxmUndecodedMxPEGFrameDescriptor& frame) override
    {
        std::string line = "frame " + std::to_string(frame.width) + "x" + std::to_string(frame.height) + " tiles " +
                           std::to_string(frame.tilesAcross) + "x" + std::to_string(frame.tilesDown) + " mode " +
                           std::to_string(frame.samplingMode) + " components " + std::to_string(frame.componentCount);
        for (int i = 0; i < frame.componentCount; ++i) {
            const mxmMxPEGComponent& c = frame.components[i];
            // Factors 2 and 1 with table 0 throughout give "[21 q0 d0 a0]".
            line += " [" + std::to_string(c.horizontalFactor) + std::to_string(c.verticalFactor) + " q" +
                    std::to_string(c.quantizationTable) + " d" + std::to_string(c.dcTable) + " a" +
                    std::to_string(c.acTable) + "]";
        }
        // A missing scan is written as "-", which keeps it apart from a scan of zero bytes.
        line += " scan " + (frame.scanStart ? hexOf(frame.scanStart, static_cast<std::size_t>(frame.scanBytes)) : "-");
        line += " frameBytes " + std::to_string(frame.frameBytes);
        if (frame.frameStart != nullptr) {
            // Two bytes are enough to show that the pointer stands at the start of the frame.
            line += " soi " + hexOf(frame.frameStart, 2);
        }
        if (frame.tileMap != nullptr) {
            line += " map " + hexOf(frame.tileMap, static_cast<std::size_t>(frame.tileMapBytes));
        }
        if (frame.mxfStampValid) {
            line += " stamp " + std::to_string(frame.mxfStamp);
        }
        if (frame.mxfNumberValid) {
            line += " number " + std::to_string(frame.mxfNumber);
        }
        calls.push_back(line);
        return 0;
    }
    void receiveAudioBlock(const mxmAudioBlockInfo& info, const std::uint8_t* payload) override
    {
        calls.push_back("audio " + std::to_string(info.number) + " " + std::to_string(info.stamp) + " " +
                        std::to_string(info.reserved0) + " " + std::to_string(info.reserved1) + " " +
                        hexOf(payload, static_cast<std::size_t>(info.length)));
    }
    bool errorState() override { return errorSet; }
    void setErrorState() override
    {
        errorSet = true;
        // The error goes into the same list as the other calls, so its place among them is
        // compared as well.
        calls.push_back("error");
    }

    std::vector<std::string> calls;
    bool errorSet = false;
};
