// NIST IHead test fixtures: headers made field by field, and a compressor for
// compression 6 that exists only here (the library writes uncompressed files).
#pragma once

#include "core/YMemory.h"
#include "images/formats/ihead/YIHead.h"
#include "images/formats/YHuffmanTables.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace ytest::ihead {

// A field's text. A literal assigned to it builds a new string that is moved in: GCC 12
// at -O3 warns falsely (-Wrestrict) on short literals assigned to a string in place.
struct Text {
    std::string value;
    Text() = default;
    Text(const char* text) : value(text) {}
    Text(std::string text) : value(std::move(text)) {}
};

// The header's fields as text; a field holds its text followed by zero bytes. The
// defaults describe an 8-bit uncompressed 4 × 3 image as the library writes it.
struct HeaderFields {
    Text headerLength = "288";
    Text identifier;
    Text creationDate;
    Text width = "4";
    Text height = "3";
    Text depth = "8";
    Text density = "500";
    Text compression = "0";
    Text compressedLength = "0";
    Text alignment = "8";
    Text unitSize = "8";
    Text significantBit = "0";
    Text byteOrder = "0";
    Text pixelOffset = "0";
    Text whitePixel = "255";
    Text signedFlag = "0";
    Text rowColumnMajor = "0";
    Text topToBottom = "0";
    Text leftToRight = "0";
    Text parent;
    Text parentX;
    Text parentY;
};

// The 296 bytes of the header.
inline std::vector<YByte> headerBytes(const HeaderFields& f)
{
    std::vector<YByte> bytes;
    auto field = [&](const Text& text, size_t size) {
        const size_t at = bytes.size();
        bytes.resize(at + size, 0);
        std::memcpy(bytes.data() + at, text.value.data(), std::min(size, text.value.size()));
    };
    field(f.headerLength, 8);
    field(f.identifier, 80);
    field(f.creationDate, 26);
    for (const Text* number : {&f.width, &f.height, &f.depth, &f.density, &f.compression,
                                      &f.compressedLength, &f.alignment, &f.unitSize}) {
        field(*number, 8);
    }
    field(f.significantBit, 1);
    field(f.byteOrder, 1);
    field(f.pixelOffset, 8);
    field(f.whitePixel, 8);
    for (const Text* flag : {&f.signedFlag, &f.rowColumnMajor, &f.topToBottom, &f.leftToRight}) {
        field(*flag, 1);
    }
    field(f.parent, 80);
    field(f.parentX, 8);
    field(f.parentY, 8);
    return bytes;
}

inline std::vector<YByte> fileBytesOf(const HeaderFields& fields, const std::vector<YByte>& data)
{
    std::vector<YByte> bytes = headerBytes(fields);
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

// Frees the texts that a load copied into the record.
inline void freeTexts(YIHeadInfo& info)
{
    YMemFree(info.identifier);
    YMemFree(info.creationDate);
    YMemFree(info.parent);
}

// The prediction of pixel (x, y) of 8-bit rows of the width, as compression 6 makes it.
inline int predictionOf(const std::vector<YByte>& pixels, size_t width, size_t x, size_t y, int predictor)
{
    const auto at = [&](size_t px, size_t py) { return int{pixels[py * width + px]}; };
    if (y == 0) return x == 0 ? 128 : at(x - 1, 0);
    if (x == 0) return at(0, y - 1);
    const int a = at(x - 1, y), b = at(x, y - 1), c = at(x - 1, y - 1);
    switch (predictor) {
    case 1: return a;
    case 2: return b;
    case 3: return c;
    case 4: return a + b - c;
    case 5: return a + (b >> 1) - (c >> 1);
    case 6: return (a >> 1) + b - (c >> 1);
    default: return (a + b) / 2;
    }
}

// Compression 6 data of width × height 8-bit pixels: the table (optimal for the
// differences), the predictor and the codes with their bits.
inline std::vector<YByte> compress6(const std::vector<YByte>& pixels, size_t width, int predictor)
{
    namespace huffman = y::images::huffman;
    std::vector<int32_t> differences;
    for (size_t i = 0; i < pixels.size(); ++i) {
        int difference = (pixels[i] - predictionOf(pixels, width, i % width, i / width, predictor)) & 0xFF;
        if (difference > 128) difference -= 256; // the shorter way round
        differences.push_back(difference);
    }
    std::array<uint64_t, 256> frequencies{};
    for (int32_t difference : differences) ++frequencies[static_cast<size_t>(huffman::categoryOf(difference))];
    const huffman::TableSpec spec = huffman::optimalTable(frequencies);
    const huffman::EncodingTable table = huffman::buildEncodingTable(spec);
    // Sized once and then filled: growing a short vector trips a false -Warray-bounds in
    // GCC 12 at -O3.
    std::vector<YByte> data(1 + 10 + spec.symbols.size() + 1);
    data[0] = static_cast<YByte>(10 + spec.symbols.size());
    std::copy_n(spec.counts.begin(), 10, data.begin() + 1);
    std::copy(spec.symbols.begin(), spec.symbols.end(), data.begin() + 11);
    data.back() = static_cast<YByte>(predictor);
    uint32_t buffer = 0;
    int count = 0;
    auto put = [&](uint32_t bits, int length) {
        for (int i = length - 1; i >= 0; --i) {
            buffer = buffer << 1 | (bits >> i & 1);
            if (++count == 8) {
                data.push_back(static_cast<YByte>(buffer));
                buffer = 0;
                count = 0;
            }
        }
    };
    for (int32_t difference : differences) {
        const int category = huffman::categoryOf(difference);
        put(table.code[static_cast<size_t>(category)], table.length[static_cast<size_t>(category)]);
        put(static_cast<uint32_t>(difference < 0 ? difference - 1 : difference), category);
    }
    if (count > 0) put(0, 8 - count);
    return data;
}

// A file of the 8-bit pixels in compression 6.
inline std::vector<YByte> compressedFile(const std::vector<YByte>& pixels, size_t width, size_t height, int predictor)
{
    const std::vector<YByte> data = compress6(pixels, width, predictor);
    HeaderFields fields;
    fields.width = std::to_string(width);
    fields.height = std::to_string(height);
    fields.compression = "6";
    fields.compressedLength = std::to_string(data.size());
    return fileBytesOf(fields, data);
}

} // namespace ytest::ihead
