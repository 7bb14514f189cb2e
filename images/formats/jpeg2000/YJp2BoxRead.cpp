// Reading the boxes of a JP2 file. Every length and count comes from outside bytes and
// is checked against what is left before anything is read.
#include "images/formats/jpeg2000/YJp2Boxes.h"

#include "images/formats/jpeg2000/YJp2BoxTypes.h"

namespace y::images::jp2 {

namespace {

// One box: its type and content.
struct Box {
    uint32_t type = 0;
    // Points into the bytes being parsed, so it is valid only as long as they are.
    const YByte* content = nullptr;
    size_t size = 0;
};

// Walks the boxes of a byte range one after the other.
class BoxWalker {
public:
    BoxWalker(const YByte* data, size_t size) : data_(data), size_(size) {}

    // next() never moves at_ past size_, so equality is enough here and the subtraction in next()
    // cannot wrap.
    bool atEnd() const { return at_ == size_; }

    // The next box; false when its header or length does not fit what is left. Length 0
    // runs to the end of the range, length 1 takes the 64-bit length after the type.
    bool next(Box* box)
    {
        const size_t left = size_ - at_;
        if (left < 8) return false;
        const YByte* header = data_ + at_;
        uint64_t length = readBig32(header);
        size_t headerSize = 8;
        if (length == 1) {
            if (left < 16) return false;
            length = uint64_t{readBig32(header + 8)} << 32 | readBig32(header + 12);
            headerSize = 16;
        } else if (length == 0) {
            length = left;
        }
        // A length shorter than its own header is refused, which keeps the content size below from
        // wrapping and makes at_ advance on each success, so the callers' loops end. A length of
        // exactly 8 is a box with empty content.
        if (length < headerSize || length > left) return false;
        box->type = readBig32(header + 4);
        box->content = header + headerSize;
        box->size = static_cast<size_t>(length) - headerSize;
        at_ += static_cast<size_t>(length);
        return true;
    }

private:
    const YByte* data_;
    size_t size_;
    size_t at_ = 0;
};

// The low seven bits hold the depth minus one and the top bit the sign: 0x87 gives 8 bits, signed.
Depth depthOf(uint8_t code) { return Depth{static_cast<uint8_t>((code & 0x7F) + 1), (code & 0x80) != 0}; }

// 37, the largest value accepted, stands for 38 bits.
bool validDepthCode(uint8_t code) { return (code & 0x7F) < 38; }

bool readImageHeader(const Box& box, Header* header)
{
    // Two 32-bit sizes, a 16-bit count and four single bytes; the last three are not looked at.
    if (box.size != 14) return false;
    header->height = readBig32(box.content);
    header->width = readBig32(box.content + 4);
    const uint16_t count = readBig16(box.content + 8);
    const uint8_t depthCode = box.content[10];
    if (count == 0) return false;
    // 255: the depths follow in a 'bpcc' box.
    const Depth depth = depthCode == 255 ? Depth{} : depthOf(depthCode);
    // 255 needs the exemption, since its low seven bits are 127 and would fail the range check.
    if (depthCode != 255 && !validDepthCode(depthCode)) return false;
    // Fixes the number of components, which readComponentDepths later compares its box with. After
    // 255 they hold the default depth until that box replaces it.
    header->components.assign(count, depth);
    return true;
}

bool readComponentDepths(const Box& box, Header* header)
{
    // One depth byte per component, so 'ihdr' must have been read before.
    if (box.size != header->components.size()) return false;
    for (size_t i = 0; i < box.size; ++i) {
        if (!validDepthCode(box.content[i])) return false;
        header->components[i] = depthOf(box.content[i]);
    }
    return true;
}

bool readColourSpecification(const Box& box, Header* header)
{
    if (box.size < 3) return false;
    // A box of another method leaves the field empty, so a later enumerated one can still fill it.
    if (header->enumeratedColourSpace || box.content[0] != 1) return true; // the first one counts; ICC ignored
    // Three single bytes, then the 32-bit colour space; bytes after these are ignored.
    if (box.size < 7) return false;
    header->enumeratedColourSpace = readBig32(box.content + 3);
    return true;
}

// The content is a 16-bit entry count, a column count, a depth byte per column, then the values
// entry by entry. The palette is built aside and moved into the header once it has passed the
// checks, so a refused box leaves none there.
bool readPalette(const Box& box, Header* header)
{
    if (box.size < 3) return false;
    Palette palette;
    palette.entryCount = readBig16(box.content);
    const uint8_t columnCount = box.content[2];
    if (palette.entryCount == 0 || palette.entryCount > 1024 || columnCount == 0) return false;
    if (box.size < 3u + columnCount) return false;
    size_t entrySize = 0;
    for (uint8_t i = 0; i < columnCount; ++i) {
        const uint8_t code = box.content[3 + i];
        if (!validDepthCode(code)) return false;
        palette.columns.push_back(depthOf(code));
        // Each value takes whole bytes: a 12-bit column adds 2.
        entrySize += (palette.columns.back().bits + 7) / 8;
    }
    // 256 entries of three 8-bit columns need 3 + 3 + 3 × 256 = 774 bytes. The exact match is what
    // lets the loops below read without further checks. At most 255 columns of 5 bytes and 1024
    // entries keep the product small.
    if (box.size != 3u + columnCount + entrySize * palette.entryCount) return false;
    const YByte* at = box.content + 3 + columnCount;
    palette.values.reserve(size_t{palette.entryCount} * columnCount);
    for (uint32_t e = 0; e < palette.entryCount; ++e) {
        for (const Depth& column : palette.columns) {
            uint64_t value = 0;
            // Big-endian, up to 5 bytes for a 38-bit column, hence the 64-bit accumulator; the
            // cast below keeps the low 32 bits.
            for (int b = 0; b < (column.bits + 7) / 8; ++b) value = value << 8 | *at++;
            palette.values.push_back(static_cast<uint32_t>(value));
        }
    }
    header->palette = std::move(palette);
    return true;
}

bool readComponentMapping(const Box& box, Header* header)
{
    // Four bytes an entry. An empty box gives an empty list that still counts as present, so
    // readHeader refuses a second one.
    if (box.size % 4 != 0) return false;
    std::vector<ComponentMapping> entries;
    for (size_t at = 0; at < box.size; at += 4) {
        entries.push_back({readBig16(box.content + at), box.content[at + 2], box.content[at + 3]});
    }
    header->componentMapping = std::move(entries);
    return true;
}

bool readChannelDefinitions(const Box& box, Header* header)
{
    if (box.size < 2) return false;
    const uint16_t count = readBig16(box.content);
    // Three 16-bit fields an entry: two channels make 2 + 12 = 14 bytes.
    if (box.size != 2u + 6u * count) return false;
    std::vector<ChannelDefinition> entries;
    for (uint16_t i = 0; i < count; ++i) {
        const YByte* entry = box.content + 2 + 6 * i;
        entries.push_back({readBig16(entry), readBig16(entry + 2), readBig16(entry + 4)});
    }
    header->channelDefinitions = std::move(entries);
    return true;
}

bool readResolutionBox(const Box& box, std::optional<ResolutionBox>* resolution)
{
    // Four 16-bit terms, vertical before horizontal, then two signed exponent bytes: 0xFE is -2.
    if (box.size != 10) return false;
    const YByte* c = box.content;
    *resolution = ResolutionBox{readBig16(c), readBig16(c + 2), readBig16(c + 4), readBig16(c + 6),
                                static_cast<int8_t>(c[8]), static_cast<int8_t>(c[9])};
    return true;
}

bool readResolution(const Box& box, Header* header)
{
    // The content is itself a run of boxes. Types other than the two below are stepped over, but
    // each must still fit.
    BoxWalker walker(box.content, box.size);
    while (!walker.atEnd()) {
        Box inner;
        if (!walker.next(&inner)) return false;
        if (inner.type == boxCaptureResolution && !readResolutionBox(inner, &header->captureResolution)) return false;
        if (inner.type == boxDisplayResolution && !readResolutionBox(inner, &header->displayResolution)) return false;
    }
    return true;
}

// The JP2 header superbox: 'ihdr' first, then the others in any order; of each kind
// but 'colr' only one.
bool readHeader(const Box& box, Header* header)
{
    BoxWalker walker(box.content, box.size);
    Box inner;
    if (!walker.next(&inner) || inner.type != boxImageHeader || !readImageHeader(inner, header)) return false;
    bool depthsGiven = false;
    while (!walker.atEnd()) {
        if (!walker.next(&inner)) return false;
        bool read = true;
        switch (inner.type) {
        case boxComponentDepths:
            // The flag is needed because 'ihdr' has already filled components, so their presence
            // cannot show a repeated box. The optional fields below tell that by themselves.
            read = !depthsGiven && readComponentDepths(inner, header);
            depthsGiven = true;
            break;
        case boxColourSpecification: read = readColourSpecification(inner, header); break;
        case boxPalette: read = !header->palette && readPalette(inner, header); break;
        case boxComponentMapping: read = !header->componentMapping && readComponentMapping(inner, header); break;
        case boxChannelDefinition: read = !header->channelDefinitions && readChannelDefinitions(inner, header); break;
        case boxResolution: read = readResolution(inner, header); break;
        default: break;
        }
        if (!read) return false;
    }
    return true;
}

bool isSignatureBox(const Box& box)
{
    // The size is tested before the content is read, so a shorter box is not read past its end.
    return box.type == boxSignature && box.size == 4 && readBig32(box.content) == signatureContent;
}

} // namespace

// Expects a fresh File: optional fields left from an earlier parse would be taken for repeated
// boxes. After false the header may be partly filled.
bool parse(const YByte* data, size_t size, File* file)
{
    BoxWalker walker(data, size);
    Box box;
    if (!walker.next(&box) || !isSignatureBox(box)) return false;
    // Brand and minor version take 8 bytes, and the compatible brands after them 4 each.
    if (!walker.next(&box) || box.type != boxFileType || box.size < 8 || box.size % 4 != 0) return false;
    bool headerRead = false;
    while (!walker.atEnd()) {
        if (!walker.next(&box)) return false;
        if (box.type == boxHeader) {
            if (headerRead || !readHeader(box, &file->header)) return false;
            headerRead = true;
        } else if (box.type == boxCodestream) {
            if (!headerRead) return false;
            // Not copied: the caller's bytes must outlive the File. Boxes after this one are not
            // walked.
            file->codestream = box.content;
            file->codestreamSize = box.size;
            return true;
        }
    }
    return false;
}

} // namespace y::images::jp2
