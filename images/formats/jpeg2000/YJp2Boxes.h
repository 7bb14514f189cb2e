// The JP2 file format around a JPEG 2000 codestream: the boxes this library reads and
// writes itself (signature, 'ftyp', 'jp2h' with 'ihdr', 'bpcc', 'colr', 'pclr',
// 'cmap', 'cdef' and 'res ' with 'resc' and 'resd', and 'jp2c').
//
// Reading finds the header boxes and the codestream in a block of bytes; writing
// composes a file from a header and a codestream. Both sides use the same description,
// so that whatever the reader reports the writer can put back.
#pragma once

#include "core/YTypes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace y::images::jp2 {

// Enumerated colour spaces of a 'colr' box.
inline constexpr uint32_t enumeratedSrgb = 16;
inline constexpr uint32_t enumeratedGreyscale = 17;
inline constexpr uint32_t enumeratedSycc = 18;

// Bit depth and signedness of a component or palette column.
struct Depth {
    uint8_t bits = 8; // 1 to 38
    bool isSigned = false;
    friend bool operator==(const Depth&, const Depth&) = default;
};

// A resolution box: grid points per metre = numerator / denominator × 10^exponent.
struct ResolutionBox {
    uint16_t vertNumerator = 0;
    uint16_t vertDenominator = 0;
    uint16_t horzNumerator = 0;
    uint16_t horzDenominator = 0;
    int8_t vertExponent = 0;
    int8_t horzExponent = 0;
    friend bool operator==(const ResolutionBox&, const ResolutionBox&) = default;
};

struct Palette {
    std::vector<Depth> columns;   // 1 to 255
    uint32_t entryCount = 0;      // 1 to 1024
    std::vector<uint32_t> values; // entryCount × columns, entry after entry, low bits as stored
};

struct ComponentMapping {
    uint16_t component = 0;
    uint8_t mappingType = 0; // 0 direct, 1 through a palette column
    uint8_t paletteColumn = 0;
};

struct ChannelDefinition {
    uint16_t channel = 0;
    uint16_t type = 0;        // 0 colour, 1 opacity, 2 premultiplied opacity
    uint16_t association = 0; // 0 the whole image, i colour i, 65535 none
};

struct Header {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<Depth> components;        // from 'ihdr', or 'bpcc' when their depths differ
    std::optional<uint32_t> enumeratedColourSpace; // the first 'colr' box, when enumerated
    std::optional<Palette> palette;
    std::optional<std::vector<ComponentMapping>> componentMapping;
    std::optional<std::vector<ChannelDefinition>> channelDefinitions;
    std::optional<ResolutionBox> captureResolution; // 'resc'
    std::optional<ResolutionBox> displayResolution; // 'resd'
};

struct File {
    Header header;
    const YByte* codestream = nullptr; // the content of the first 'jp2c' box
    size_t codestreamSize = 0;
};

// Finds the boxes of a JP2 file in the bytes. False when the bytes are no JP2 file (no
// signature box first, no 'ftyp' after it) or a damaged one (a box running past the end,
// a header box of the wrong size, no 'jp2h' before the first 'jp2c', no 'jp2c').
// Boxes the file format allows but this library does not use are skipped.
bool parse(const YByte* data, size_t size, File* file);

// A JP2 file of the header's boxes and the codestream. 'bpcc' is written when the
// component depths differ; 'colr' always (enumerated colour space 0 when none is given).
std::vector<YByte> compose(const Header& header, const YByte* codestream, size_t codestreamSize);

} // namespace y::images::jp2
