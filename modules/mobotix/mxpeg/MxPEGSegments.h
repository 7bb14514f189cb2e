// What the parser does with one complete segment payload of an MxPEG frame: tables
// and audio blocks go to the frame receiver, frame header, scan header and comments
// fill the frame descriptor. Each reader checks that the payload holds every field it
// reads; a payload that does not is malformed and the caller drops the frame.
#pragma once

#include "modules/mobotix/mxpeg/MxInterfaces.h"

#include <cstdint>

namespace mx::segments {

// A complete payload where it lies in the parser's buffer.
struct Payload {
    const std::uint8_t* bytes;
    std::int32_t length;
};

// What reading a payload came to.
enum class Outcome {
    accepted,
    // Shorter than its fields: the frame is dropped.
    malformed,
    // The frame header asks for a picture beyond the largest accepted side.
    oversized,
};

// The largest picture side accepted in a frame header; larger ones would make the
// decoder allocate unbounded buffers.
inline constexpr std::int32_t maxPictureSide = 4096;

// Entries of 65 bytes: each table's number (low nibble, limited to 3) and 64 values.
void readQuantizationTables(const mxmObject* sender, Payload payload, IUndecodedMxPEGFrameReceiver& receiver);
// Entries while 17 bytes remain; an entry whose symbols do not fit ends the segment.
void readHuffmanTables(const mxmObject* sender, Payload payload, IUndecodedMxPEGFrameReceiver& receiver);
// Size, component records and sampling mode; nothing changes unless accepted.
Outcome readFrameHeader(const mxmObject* sender, Payload payload, mxmUndecodedMxPEGFrameDescriptor& frame);
// The components' entropy tables; scanStart is set by the caller.
Outcome readScanHeader(const mxmObject* sender, Payload payload, mxmUndecodedMxPEGFrameDescriptor& frame);
// "MXF" frame information and the "MXM" tile map; other comments are ignored.
Outcome readComment(Payload payload, mxmUndecodedMxPEGFrameDescriptor& frame);
// An audio block: 12 header bytes, then the audio data.
Outcome readAudioBlock(const mxmObject* sender, Payload payload, IUndecodedMxPEGFrameReceiver& receiver);

} // namespace mx::segments
