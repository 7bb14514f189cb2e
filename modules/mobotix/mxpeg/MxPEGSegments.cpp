/*
 * Parses the payloads of the stream's segments, either filling in the frame descriptor or handing
 * tables and audio straight to the receiver. Lengths are checked before the bytes they cover are
 * read, and a payload too short for its content is malformed or, for tables, ends the reading. The
 * frame header must be read before the scan header, because component ids are checked against the
 * component count it sets. Tables, tile maps and audio are passed on as pointers into the payload.
 */
#include "modules/mobotix/mxpeg/MxPEGSegments.h"

#include "modules/mobotix/mxpeg/mxmStatusMessages.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace mx::segments {

namespace {

// One byte for the table number plus 64 values.
constexpr std::int32_t quantizationEntryBytes = 65;
// One byte for class and number plus 16 counts, one for each code length.
constexpr std::int32_t huffmanHeaderBytes = 17;
constexpr std::int32_t frameHeaderFixedBytes = 6;
constexpr std::int32_t audioHeaderBytes = 12;
constexpr std::int32_t frameInfoBytes = 24;
constexpr std::int32_t tileMapOffset = 12;

std::int32_t bigEndian16(const std::uint8_t* bytes)
{
    return bytes[0] << 8 | bytes[1];
}

// Starts at the last byte, the most significant one: bytes 01 02 give 0x0201 = 513. The count must
// not exceed 8, or the upper bytes are shifted out.
std::uint64_t littleEndian(const std::uint8_t* bytes, int count)
{
    std::uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = value << 8 | bytes[i];
    }
    return value;
}

std::int32_t limited(std::int32_t value, std::int32_t highest)
{
    return std::clamp(value, 0, highest);
}

void detail(const mxmObject* sender, const std::string& text)
{
    if (mxm::wantsDetailedStatus()) {
        mxm::sendStatusMessage(sender, mxm::statusDetail, text);
    }
}

bool startsWith(Payload payload, const char* text)
{
    const auto length = static_cast<std::int32_t>(std::strlen(text));
    return payload.length >= length && std::memcmp(payload.bytes, text, static_cast<std::size_t>(length)) == 0;
}

// The record of a listed component id, or null (reported) when the id is outside the
// frame's components.
mxmMxPEGComponent* componentRecord(const mxmObject* sender, mxmUndecodedMxPEGFrameDescriptor& frame, int id)
{
    // Ids start at 1, so with 3 components ids 1 to 3 are valid, and 0 or 4 gives null. Callers
    // skip such an entry and go on.
    const int index = id - 1;
    if (index < 0 || index >= frame.componentCount) {
        mxm::sendStatusMessage(sender, mxm::statusInformation, "component id out of range!");
        return nullptr;
    }
    return &frame.components[index];
}

std::int32_t tilesFor(std::int32_t side)
{
    return (side + 15) / 16;
}

// Only three components with factors 2x2, 1x1 and 1x1 select Y22U11V11; any other combination is
// treated as Y21U11V11. The count is tested first, so the factors are looked at only when all
// three records are in use.
void chooseSamplingMode(const mxmObject* sender, mxmUndecodedMxPEGFrameDescriptor& frame)
{
    const mxmMxPEGComponent* c = frame.components;
    const bool mx = frame.componentCount == 3 && c[0].horizontalFactor == 2 && c[0].verticalFactor == 2 &&
                    c[1].horizontalFactor == 1 && c[1].verticalFactor == 1 && c[2].horizontalFactor == 1 &&
                    c[2].verticalFactor == 1;
    frame.samplingMode = mx ? mxmSamplingY22U11V11 : mxmSamplingY21U11V11;
    if (mxm::wantsDetailedStatus()) {
        mxm::sendStatusMessage(sender, mxm::statusInformation,
                               mx ? "using sampling mode Y22U11V11 (MX)" : "using sampling mode Y21U11V11 (Axis, ...)");
    }
}

} // namespace

void readQuantizationTables(const mxmObject* sender, Payload payload, IUndecodedMxPEGFrameReceiver& receiver)
{
    // Several tables may follow each other: a payload of 130 bytes holds two. A remainder shorter
    // than an entry is ignored.
    for (std::int32_t at = 0; at + quantizationEntryBytes <= payload.length; at += quantizationEntryBytes) {
        // Only the low four bits select the table, and numbers above 3 are taken as 3.
        const std::int32_t number = std::min(payload.bytes[at] & 0x0F, 3);
        detail(sender, "setting quantization table " + std::to_string(number));
        receiver.setQuantizationTable(number, payload.bytes + at + 1);
    }
}

void readHuffmanTables(const mxmObject* sender, Payload payload, IUndecodedMxPEGFrameReceiver& receiver)
{
    std::int32_t at = 0;
    while (payload.length - at >= huffmanHeaderBytes) {
        const std::uint8_t* entry = payload.bytes + at;
        mxmHuffmanTableId id;
        id.tableClass = (entry[0] >> 4) == 0 ? 0 : 1;
        id.number = std::min(entry[0] & 0x0F, 3);
        std::int32_t symbols = 0;
        for (int length = 1; length <= 16; ++length) {
            // The counts add up to the number of symbol bytes after the header: a total of 12
            // makes an entry of 29 bytes.
            symbols += entry[length];
        }
        // Stops at an entry whose symbols are cut off; tables before it have already been handed
        // over.
        if (payload.length - at - huffmanHeaderBytes < symbols) {
            return;
        }
        detail(sender, "setting Huffman table, class=" + std::to_string(id.tableClass) +
                           ", target=" + std::to_string(id.number));
        // Skips the class and number byte, so the receiver gets the 16 counts followed directly by
        // the symbols.
        receiver.setHuffmanTable(id, entry + 1);
        at += huffmanHeaderBytes + symbols;
    }
}

Outcome readFrameHeader(const mxmObject* sender, Payload payload, mxmUndecodedMxPEGFrameDescriptor& frame)
{
    if (payload.length < frameHeaderFixedBytes) {
        return Outcome::malformed;
    }
    const std::uint8_t* bytes = payload.bytes;
    const std::int32_t listed = bytes[5];
    // Covers all listed entries at once, so the loop below needs no further length check. Three
    // components need 6 + 9 = 15 bytes.
    if (payload.length < frameHeaderFixedBytes + 3 * listed) {
        return Outcome::malformed;
    }
    std::int32_t height = bigEndian16(bytes + 1);
    std::int32_t width = bigEndian16(bytes + 3);
    // Tested before the descriptor is changed, so an oversized frame leaves it as it was.
    if (width > maxPictureSide || height > maxPictureSide) {
        return Outcome::oversized;
    }
    detail(sender, "setting frame resolution to " + std::to_string(width) + "x" + std::to_string(height));
    // A side given as 0 falls back to 640 or 480. The tile counts must be worked out after this,
    // from the final sides.
    frame.width = width < 1 ? 640 : width;
    frame.height = height < 1 ? 480 : height;
    frame.tilesAcross = tilesFor(frame.width);
    frame.tilesDown = tilesFor(frame.height);
    // Three records at most are used, though the payload may list more.
    frame.componentCount = std::min(listed, 3);
    for (std::int32_t i = 0; i < frame.componentCount; ++i) {
        mxmMxPEGComponent& record = frame.components[i];
        record.horizontalFactor = 0;
        record.quantizationTable = 0;
        record.dcTable = 0;
        record.acTable = 0;
    }
    // Runs over all listed entries rather than the capped count, since the id and not the position
    // decides which record an entry fills.
    for (std::int32_t i = 0; i < listed; ++i) {
        const std::uint8_t* entry = bytes + frameHeaderFixedBytes + 3 * i;
        mxmMxPEGComponent* record = componentRecord(sender, frame, entry[0]);
        if (record == nullptr) {
            continue;
        }
        // The high four bits are the horizontal factor and the low four the vertical one: 0x21
        // means 2 across and 1 down.
        record->horizontalFactor = limited(entry[1] >> 4, 16);
        record->verticalFactor = limited(entry[1] & 0x0F, 16);
        record->quantizationTable = limited(entry[2], 3);
        detail(sender, "component " + std::to_string(entry[0] - 1) + " : " +
                           "horiz_sampling=" + std::to_string(record->horizontalFactor) +
                           ", vert_sampling=" + std::to_string(record->verticalFactor) +
                           ", quant_table=" + std::to_string(record->quantizationTable));
    }
    // Has to wait until the factors of all components are read.
    chooseSamplingMode(sender, frame);
    return Outcome::accepted;
}

Outcome readScanHeader(const mxmObject* sender, Payload payload, mxmUndecodedMxPEGFrameDescriptor& frame)
{
    // The first test makes sure that the count byte exists before the second one uses it. Three
    // components need 1 + 2 * 3 = 7 bytes.
    if (payload.length < 1 || payload.length < 1 + 2 * payload.bytes[0]) {
        return Outcome::malformed;
    }
    for (std::int32_t i = 0; i < payload.bytes[0]; ++i) {
        const std::uint8_t* entry = payload.bytes + 1 + 2 * i;
        mxmMxPEGComponent* record = componentRecord(sender, frame, entry[0]);
        if (record == nullptr) {
            continue;
        }
        // The high four bits choose the DC table and the low four the AC table, each limited to 3:
        // 0x10 means DC table 1 and AC table 0.
        record->dcTable = limited(entry[1] >> 4, 3);
        record->acTable = limited(entry[1] & 0x0F, 3);
        detail(sender, "component " + std::to_string(entry[0] - 1) + " : " + "huffman_dc=" +
                           std::to_string(record->dcTable) + ", huffman_ac=" + std::to_string(record->acTable));
    }
    return Outcome::accepted;
}

// Tells comments apart by their leading text. One that matches none of the known texts is accepted
// and leaves the frame unchanged.
Outcome readComment(Payload payload, mxmUndecodedMxPEGFrameDescriptor& frame)
{
    if (startsWith(payload, "#:M1IMG")) {
        return Outcome::accepted;
    }
    if (startsWith(payload, "MXF")) {
        if (payload.length < frameInfoBytes) {
            return Outcome::malformed;
        }
        // The stamp takes bytes 8-15 and the number bytes 20-23, which is why 24 bytes are
        // required.
        frame.mxfStamp = littleEndian(payload.bytes + 8, 8);
        frame.mxfStampValid = true;
        frame.mxfNumber = static_cast<std::uint32_t>(littleEndian(payload.bytes + 20, 4));
        frame.mxfNumberValid = true;
    } else if (startsWith(payload, "MXM")) {
        if (payload.length < tileMapOffset) {
            return Outcome::malformed;
        }
        // Points into the payload without copying, so those bytes must stay in place until the
        // frame has been decoded. Whether the map is long enough for the tile count is left to the
        // scan decoder.
        frame.tileMap = payload.bytes + tileMapOffset;
        frame.tileMapBytes = payload.length - tileMapOffset;
    }
    return Outcome::accepted;
}

// The header is a 4-byte number and an 8-byte stamp, both little-endian; the rest is sound data. A
// payload of exactly 12 bytes is accepted and passed on with length 0.
Outcome readAudioBlock(const mxmObject* sender, Payload payload, IUndecodedMxPEGFrameReceiver& receiver)
{
    if (payload.length < audioHeaderBytes) {
        return Outcome::malformed;
    }
    detail(sender, "received audio block");
    mxmAudioBlockInfo info;
    info.number = static_cast<std::uint32_t>(littleEndian(payload.bytes, 4));
    info.stamp = littleEndian(payload.bytes + 4, 8);
    info.length = payload.length - audioHeaderBytes;
    receiver.receiveAudioBlock(info, payload.bytes + audioHeaderBytes);
    return Outcome::accepted;
}

} // namespace mx::segments
