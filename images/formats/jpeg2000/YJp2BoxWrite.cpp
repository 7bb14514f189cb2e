// Composing a JP2 file: the signature, file type and header boxes, then the codestream.
#include "images/formats/jpeg2000/YJp2Boxes.h"

#include "images/formats/jpeg2000/YJp2BoxTypes.h"

#include <algorithm>

namespace y::images::jp2 {

namespace {

using Bytes = std::vector<YByte>;

// Keeps the low 8 bits, so put16 and put32 can pass shifted values without masking them.
void put8(Bytes& out, uint32_t value) { out.push_back(static_cast<YByte>(value)); }
void put16(Bytes& out, uint32_t value)
{
    put8(out, value >> 8);
    put8(out, value);
}
void put32(Bytes& out, uint32_t value)
{
    put16(out, value >> 16);
    put16(out, value);
}

// Appends a box of the type around what fill appends.
template <typename Fill>
void putBox(Bytes& out, uint32_t type, Fill fill)
{
    // An offset rather than a pointer, because fill may make the vector reallocate.
    const size_t start = out.size();
    put32(out, 0);
    put32(out, type);
    fill(out);
    // The length is known only after fill has run, so the zero written first is overwritten, high
    // byte first. It counts the 8 header bytes: 4 bytes of content give 12. Nested boxes work
    // because an inner one is complete before the outer is measured.
    const auto length = static_cast<uint32_t>(out.size() - start);
    for (int i = 0; i < 4; ++i) out[start + i] = static_cast<YByte>(length >> (24 - 8 * i));
}

// The inverse of the reader's depthOf: 8 bits, signed, becomes 7 | 0x80 = 0x87.
uint8_t depthCode(const Depth& depth) { return static_cast<uint8_t>((depth.bits - 1) | (depth.isSigned ? 0x80 : 0)); }

bool sameDepths(const std::vector<Depth>& depths)
{
    return std::all_of(depths.begin(), depths.end(), [&](const Depth& d) { return d == depths.front(); });
}

void putResolution(Bytes& out, uint32_t type, const ResolutionBox& r)
{
    putBox(out, type, [&](Bytes& b) {
        put16(b, r.vertNumerator);
        put16(b, r.vertDenominator);
        put16(b, r.horzNumerator);
        put16(b, r.horzDenominator);
        put8(b, static_cast<uint8_t>(r.vertExponent));
        put8(b, static_cast<uint8_t>(r.horzExponent));
    });
}

void putPalette(Bytes& out, const Palette& palette)
{
    putBox(out, boxPalette, [&](Bytes& b) {
        put16(b, palette.entryCount);
        // The count has one byte, hence the limit of 255 columns.
        put8(b, static_cast<uint32_t>(palette.columns.size()));
        for (const Depth& column : palette.columns) put8(b, depthCode(column));
        size_t i = 0;
        for (uint32_t e = 0; e < palette.entryCount; ++e) {
            for (const Depth& column : palette.columns) {
                // Values missing from the list are written as 0, so the box keeps the size that
                // its entry and column counts imply.
                const uint32_t value = i < palette.values.size() ? palette.values[i] : 0;
                ++i;
                // High byte first. A column above 32 bits takes 5 bytes but its value has only 4,
                // so the top byte is 0; shifting a 32-bit value by 32 would be undefined.
                for (int k = (column.bits + 7) / 8 - 1; k >= 0; --k) put8(b, k < 4 ? value >> (8 * k) : 0);
            }
        }
    });
}

void putHeader(Bytes& out, const Header& header)
{
    // The empty test comes first because the depth of the first component is read below when this
    // is true.
    const bool uniform = !header.components.empty() && sameDepths(header.components);
    putBox(out, boxImageHeader, [&](Bytes& b) {
        put32(b, header.height);
        put32(b, header.width);
        put16(b, static_cast<uint32_t>(header.components.size()));
        // 255 sends readers to the 'bpcc' box written next. It cannot be mistaken for a depth, as
        // 38 bits signed gives 0xA5.
        put8(b, uniform ? depthCode(header.components.front()) : 255);
        put8(b, 7); // wavelet compression
        put8(b, 0); // colour space known
        put8(b, 0); // no intellectual property box
    });
    if (!uniform) {
        // One byte per component, in the order of the components, which is how readComponentDepths
        // assigns them.
        putBox(out, boxComponentDepths, [&](Bytes& b) {
            for (const Depth& depth : header.components) put8(b, depthCode(depth));
        });
    }
    putBox(out, boxColourSpecification, [&](Bytes& b) {
        put8(b, 1); // enumerated
        put8(b, 0); // precedence
        put8(b, 0); // approximation
        put32(b, header.enumeratedColourSpace.value_or(0));
    });
    if (header.palette) putPalette(out, *header.palette);
    if (header.componentMapping) {
        putBox(out, boxComponentMapping, [&](Bytes& b) {
            for (const ComponentMapping& m : *header.componentMapping) {
                put16(b, m.component);
                put8(b, m.mappingType);
                put8(b, m.paletteColumn);
            }
        });
    }
    if (header.channelDefinitions) {
        putBox(out, boxChannelDefinition, [&](Bytes& b) {
            put16(b, static_cast<uint32_t>(header.channelDefinitions->size()));
            for (const ChannelDefinition& d : *header.channelDefinitions) {
                put16(b, d.channel);
                put16(b, d.type);
                put16(b, d.association);
            }
        });
    }
    // With neither resolution given, no empty superbox is written.
    if (header.captureResolution || header.displayResolution) {
        putBox(out, boxResolution, [&](Bytes& b) {
            if (header.captureResolution) putResolution(b, boxCaptureResolution, *header.captureResolution);
            if (header.displayResolution) putResolution(b, boxDisplayResolution, *header.displayResolution);
        });
    }
}

} // namespace

std::vector<YByte> compose(const Header& header, const YByte* codestream, size_t codestreamSize)
{
    Bytes out;
    // The 256 is room for the boxes before the codestream. It only saves reallocations: a large
    // palette makes the vector grow as usual.
    out.reserve(codestreamSize + 256);
    // parse requires this order: signature, file type, then the header before the codestream.
    putBox(out, boxSignature, [](Bytes& b) { put32(b, signatureContent); });
    putBox(out, boxFileType, [](Bytes& b) {
        put32(b, brandJp2);
        put32(b, 0); // minor version
        // The brand again, now as the single entry of the compatibility list, giving a box of 8 +
        // 12 = 20 bytes.
        put32(b, brandJp2);
    });
    putBox(out, boxHeader, [&](Bytes& b) { putHeader(b, header); });
    // The codestream box's length is written up front: the codestream may be the bulk.
    put32(out, static_cast<uint32_t>(codestreamSize + 8));
    put32(out, boxCodestream);
    // Appended directly after the 8 header bytes, which the length above includes.
    out.insert(out.end(), codestream, codestream + codestreamSize);
    return out;
}

} // namespace y::images::jp2
