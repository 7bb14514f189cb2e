// Test helpers: BMP files built field by field from a small description, so that each
// test states only the fields it is about.
#pragma once

#include "images/formats/bmp/YBmp.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

namespace ytest {

using Bytes = std::vector<uint8_t>;

inline void appendLe(Bytes& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline Bytes le32(std::initializer_list<uint32_t> values)
{
    Bytes out;
    for (const uint32_t v : values) appendLe(out, v, 4);
    return out;
}

inline Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One bitmap. headerSize 0 makes the headerless Windows 2.x form (width, height and
// rowBytes as uint16, planes and bits as bytes). Otherwise the fields of the 40-byte
// header are written as far as headerSize reaches (width and height as int16 for the
// 12-byte header), then headerTail fills the rest of the header (zero-padded), then
// afterHeader (bit-field masks of a 40-byte header), the colour table and the pixels.
struct BmpFixture {
    uint32_t headerSize = 40;
    int32_t width = 2;
    int32_t height = 2;
    uint32_t planes = 1;
    uint32_t bitsPerPixel = 24;
    uint32_t compression = 0;
    uint32_t imageSize = 0;
    int32_t horzPixelsPerMetre = 0;
    int32_t vertPixelsPerMetre = 0;
    uint32_t coloursUsed = 0;
    uint32_t coloursImportant = 0;
    uint32_t rowBytes = 0; // Windows 2.x only
    Bytes headerTail;
    Bytes afterHeader;
    Bytes colourTable;
    Bytes pixels;
    uint16_t hotspotX = 0;
    uint16_t hotspotY = 0;
    std::optional<uint32_t> fileSize;
    std::optional<uint32_t> pixelDataOffset;
};

inline Bytes bmpBytes(const BmpFixture& f)
{
    Bytes header;
    if (f.headerSize == 0) {
        appendLe(header, 0, 2);
        appendLe(header, static_cast<uint32_t>(f.width), 2);
        appendLe(header, static_cast<uint32_t>(f.height), 2);
        appendLe(header, f.rowBytes, 2);
        appendLe(header, f.planes, 1);
        appendLe(header, f.bitsPerPixel, 1);
        return header + f.pixels;
    }
    appendLe(header, f.headerSize, 4);
    const int dimension = f.headerSize == 12 ? 2 : 4;
    appendLe(header, static_cast<uint32_t>(f.width), dimension);
    appendLe(header, static_cast<uint32_t>(f.height), dimension);
    appendLe(header, f.planes, 2);
    appendLe(header, f.bitsPerPixel, 2);
    const uint32_t fields[] = {f.compression,
                               f.imageSize,
                               static_cast<uint32_t>(f.horzPixelsPerMetre),
                               static_cast<uint32_t>(f.vertPixelsPerMetre),
                               f.coloursUsed,
                               f.coloursImportant};
    for (const uint32_t field : fields) {
        if (header.size() + 4 <= f.headerSize) appendLe(header, field, 4);
    }
    header = header + f.headerTail;
    header.resize(f.headerSize, 0);
    const Bytes rest = header + f.afterHeader + f.colourTable;
    Bytes file = {'B', 'M'};
    const uint32_t offset = f.pixelDataOffset.value_or(static_cast<uint32_t>(14 + rest.size()));
    appendLe(file, f.fileSize.value_or(static_cast<uint32_t>(offset + f.pixels.size())), 4);
    appendLe(file, f.hotspotX, 2);
    appendLe(file, f.hotspotY, 2);
    appendLe(file, offset, 4);
    return file + rest + f.pixels;
}

// The tail of a version 4 or 5 header after the 40-byte fields: the four masks, the
// colour space type, endpoints and gammas (zero), and for version 5 the intent and
// three zero words.
inline Bytes v4Tail(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha, uint32_t colourSpace = 0x57696E20)
{
    return le32({red, green, blue, alpha, colourSpace}) + Bytes(48, 0);
}

inline Bytes v5Tail(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha, uint32_t intent = 4,
                    uint32_t colourSpace = 0x73524742)
{
    return v4Tail(red, green, blue, alpha, colourSpace) + le32({intent, 0, 0, 0});
}

} // namespace ytest
