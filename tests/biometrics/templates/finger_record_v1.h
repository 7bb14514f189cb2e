// Version-1 finger records built byte by byte, independently of the reader: the
// fields as the layout stores them, with the parts present that the flags name.
#pragma once

#include "saved_bytes.h"

#include <vector>

namespace ytest {

// A minutia or singular point as stored: offsets from the origin, an angle in 240
// steps, a type or kind; curvature -1 for none.
struct V1Item {
    int xField;
    int yField;
    int angle;
    int kind;
    int curvature = -1;
};

struct V1Layout {
    YByte flags = 0;
    YByte g = 0x5A;
    int originX = 0; // -2048 .. 2047
    int originY = 0;
    std::vector<V1Item> minutiae;
    std::vector<V1Item> singularPoints; // with flag 2
    Bytes grid;                         // with flag 4: dimension bytes and codes
    Bytes gValues;                      // with flag 8
};

inline void appendU32(Bytes& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<YByte>(value >> (8 * i)));
}

inline uint32_t v1Word(const V1Item& item)
{
    return static_cast<uint32_t>(item.angle) | static_cast<uint32_t>(item.kind) << 8 |
           static_cast<uint32_t>(item.yField) << 10 | static_cast<uint32_t>(item.xField) << 21;
}

inline Bytes v1Record(const V1Layout& layout)
{
    Bytes bytes{layout.flags, layout.g};
    const uint32_t origin = static_cast<uint32_t>(layout.originX + 2048) << 12 |
                            static_cast<uint32_t>(layout.originY + 2048);
    for (int i = 0; i < 3; ++i) bytes.push_back(static_cast<YByte>(origin >> (8 * i)));
    bytes.push_back(static_cast<YByte>(layout.minutiae.size()));
    bytes.push_back(static_cast<YByte>(layout.minutiae.size() >> 8));
    for (const V1Item& minutia : layout.minutiae) {
        appendU32(bytes, v1Word(minutia));
        if ((layout.flags & 1) != 0) bytes.push_back(static_cast<YByte>(minutia.curvature));
    }
    if ((layout.flags & 2) != 0) {
        bytes.push_back(static_cast<YByte>(layout.singularPoints.size()));
        for (const V1Item& point : layout.singularPoints) appendU32(bytes, v1Word(point));
    }
    if ((layout.flags & 4) != 0) bytes.insert(bytes.end(), layout.grid.begin(), layout.grid.end());
    if ((layout.flags & 8) != 0) bytes.insert(bytes.end(), layout.gValues.begin(), layout.gValues.end());
    return bytes;
}

} // namespace ytest
