// Box types of the JP2 file format and the big-endian fields boxes are made of.
#pragma once

#include "core/YTypes.h"

#include <cstdint>

namespace y::images::jp2 {

constexpr uint32_t boxType(const char (&name)[5])
{
    return uint32_t{static_cast<uint8_t>(name[0])} << 24 | uint32_t{static_cast<uint8_t>(name[1])} << 16 |
           uint32_t{static_cast<uint8_t>(name[2])} << 8 | static_cast<uint8_t>(name[3]);
}

inline constexpr uint32_t boxSignature = boxType("jP  ");
inline constexpr uint32_t boxFileType = boxType("ftyp");
inline constexpr uint32_t boxHeader = boxType("jp2h");
inline constexpr uint32_t boxImageHeader = boxType("ihdr");
inline constexpr uint32_t boxComponentDepths = boxType("bpcc");
inline constexpr uint32_t boxColourSpecification = boxType("colr");
inline constexpr uint32_t boxPalette = boxType("pclr");
inline constexpr uint32_t boxComponentMapping = boxType("cmap");
inline constexpr uint32_t boxChannelDefinition = boxType("cdef");
inline constexpr uint32_t boxResolution = boxType("res ");
inline constexpr uint32_t boxCaptureResolution = boxType("resc");
inline constexpr uint32_t boxDisplayResolution = boxType("resd");
inline constexpr uint32_t boxCodestream = boxType("jp2c");

// The content of the signature box, and the brand of the file type box.
inline constexpr uint32_t signatureContent = 0x0D0A870A;
inline constexpr uint32_t brandJp2 = boxType("jp2 ");

inline uint16_t readBig16(const YByte* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
inline uint32_t readBig32(const YByte* p)
{
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

} // namespace y::images::jp2
