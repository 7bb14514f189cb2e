// Walking the markers of a JPEG stream up to its first frame header, with the same
// tolerance as libjpeg: fill bytes before a marker code, and stray bytes between
// segments, are stepped over.
#include "images/formats/jpeg/YJpegMarkerScan.h"

#include "core/YCheck.h"
#include "images/formats/jpeg/YJpegLib.h"

namespace y::images::jpeg {
namespace {

// Reads the stream block by block as the scan asks for bytes, keeping all of them.
class RecordingReader {
public:
    RecordingReader(HYStream stream, std::vector<YByte>& bytes) : stream_(stream), bytes_(bytes) {}

    // The byte at the offset from the start, or -1 beyond the end of the stream.
    YResult byteAt(size_t offset, int* pValue)
    {
        while (offset >= bytes_.size() && !atEnd_) Y_RETURN_IF_FAILED(readBlock());
        *pValue = offset < bytes_.size() ? bytes_[offset] : -1;
        return Y_OK;
    }

private:
    YResult readBlock()
    {
        const size_t start = bytes_.size();
        bytes_.resize(start + streamBufferSize);
        YUInt32 countRead = 0;
        const YResult result = YStreamRead(stream_, bytes_.data() + start, streamBufferSize, &countRead);
        bytes_.resize(start + (result < 0 ? 0 : countRead));
        if (result < 0) return raise(Y_ERROR_FAILED);
        atEnd_ = countRead == 0;
        return Y_OK;
    }

    HYStream stream_;
    std::vector<YByte>& bytes_;
    bool atEnd_ = false;
};

bool isFrameMarker(int code)
{
    // SOF0 to SOF15 but DHT (C4), JPG (C8) and DAC (CC), which share the range.
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

bool isStandalone(int code)
{
    return code == 0x01 || (code >= JPEG_RST0 && code <= JPEG_RST0 + 7); // TEM, RST0-RST7
}

// The markers after SOI; position is the offset just after it. Stops at the frame
// header (recorded in scan->frameMarker) or at anything that ends the header part.
YResult walkMarkers(RecordingReader& reader, size_t position, MarkerScan* scan)
{
    for (;;) {
        int value = 0;
        do {
            Y_RETURN_IF_FAILED(reader.byteAt(position++, &value));
            if (value < 0) return Y_OK;
        } while (value != 0xFF); // stray bytes before the marker's 0xFF
        do {
            Y_RETURN_IF_FAILED(reader.byteAt(position++, &value));
            if (value < 0) return Y_OK;
        } while (value == 0xFF); // fill bytes
        const int code = value;
        if (code == 0 || isStandalone(code)) continue;
        if (isFrameMarker(code)) {
            scan->frameMarker = code;
            return Y_OK;
        }
        if (code == JPEG_EOI || code == 0xDA || code == 0xD8) return Y_OK; // EOI, SOS, a second SOI
        int high = 0, low = 0;
        Y_RETURN_IF_FAILED(reader.byteAt(position, &high));
        Y_RETURN_IF_FAILED(reader.byteAt(position + 1, &low));
        if (high < 0 || low < 0) return Y_OK;
        const size_t length = static_cast<size_t>(high) << 8 | static_cast<size_t>(low);
        if (length < 2) return Y_OK;
        position += length; // the length counts its own two bytes
    }
}

} // namespace

YResult scanToFirstFrame(HYStream stream, MarkerScan* scan)
{
    scan->bytes.clear();
    scan->frameMarker = 0;
    RecordingReader reader(stream, scan->bytes);
    int first = 0, second = 0;
    Y_RETURN_IF_FAILED(reader.byteAt(0, &first));
    Y_RETURN_IF_FAILED(reader.byteAt(1, &second));
    if (first != 0xFF || second != 0xD8) return Y_OK; // no SOI: libjpeg reports it
    return walkMarkers(reader, 2, scan);
}

} // namespace y::images::jpeg
