// Little-endian loads and stores on saved bytes, and magic comparison. Saved
// templates and records are always read and written field by field through these,
// never by laying a structure over a buffer.
#pragma once

#include "core/YTypes.h"

#include <cstring>

namespace y::templates {

inline YUInt16 loadU16(const YByte* p) { return static_cast<YUInt16>(p[0] | p[1] << 8); }

inline YUInt32 loadU32(const YByte* p)
{
    return static_cast<YUInt32>(p[0]) | static_cast<YUInt32>(p[1]) << 8 | static_cast<YUInt32>(p[2]) << 16 |
           static_cast<YUInt32>(p[3]) << 24;
}

inline void storeU16(YByte* p, YUInt16 value)
{
    p[0] = static_cast<YByte>(value);
    p[1] = static_cast<YByte>(value >> 8);
}

inline void storeU32(YByte* p, YUInt32 value)
{
    p[0] = static_cast<YByte>(value);
    p[1] = static_cast<YByte>(value >> 8);
    p[2] = static_cast<YByte>(value >> 16);
    p[3] = static_cast<YByte>(value >> 24);
}

// Magics are three bytes: "YAT", "YAR", ... and "YT" with a zero byte.
constexpr YSizeType magicSize = 3;

inline bool hasMagic(const YByte* p, const char* magic) { return std::memcmp(p, magic, magicSize) == 0; }

inline void storeMagic(YByte* p, const char* magic) { std::memcpy(p, magic, magicSize); }

// The version byte: major version in the high nibble, minor in the low nibble.
inline YByte majorVersionOf(YByte version) { return static_cast<YByte>(version >> 4); }
inline YByte minorVersionOf(YByte version) { return static_cast<YByte>(version & 0x0F); }

} // namespace y::templates
