// The marker scan that runs before a JPEG stream is decoded: it reads the stream's
// markers up to the first frame header, which names the coding process, and keeps every
// byte it read so that the decoder of that process can be given them again. Streams
// need not be seekable.
#pragma once

#include "core/YStream.h"

#include <vector>

namespace y::images::jpeg {

// Frame header markers (SOFn) of the processes that matter here.
constexpr int markerSof3 = 0xC3; // lossless, Huffman coded

struct MarkerScan {
    std::vector<YByte> bytes; // everything read from the stream, in order
    int frameMarker = 0;      // the first SOFn marker code; 0 when none came first
};

// Reads from the stream's current position up to the first frame header, or up to
// whatever ends the scan first: no start-of-image marker, a start-of-scan or end-of-image
// marker, a segment length below 2 or the end of the stream. The stream is read in
// 4096-byte blocks, so scan->bytes usually runs beyond the frame header. A failing read
// gives -1 "Operation failed", as any read failure while decoding.
YResult scanToFirstFrame(HYStream stream, MarkerScan* scan);

} // namespace y::images::jpeg
