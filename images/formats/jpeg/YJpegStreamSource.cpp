// libjpeg's source manager over a stream: the bytes that the marker scan already read
// come first, then the stream in 4096-byte reads.
#include "images/formats/jpeg/YJpegLib.h"

namespace y::images::jpeg {
namespace {

struct StreamSource {
    jpeg_source_mgr pub;
    HYStream stream;
    JOCTET* buffer;
    boolean startOfFile; // nothing has been read yet: an empty read means an empty file
};

StreamSource* sourceOf(j_decompress_ptr cinfo) { return reinterpret_cast<StreamSource*>(cinfo->src); }

void initSource(j_decompress_ptr cinfo)
{
    // Replayed bytes already sit in the buffer: only a stream without any is empty.
    sourceOf(cinfo)->startOfFile = cinfo->src->bytes_in_buffer == 0;
}

// An end-of-image marker ends a stream cut short: libjpeg warns and finishes the image
// with what it has.
const JOCTET endOfImage[2] = {0xFF, JPEG_EOI};

boolean fillInputBuffer(j_decompress_ptr cinfo)
{
    StreamSource* source = sourceOf(cinfo);
    YUInt32 countRead = 0;
    if (YStreamRead(source->stream, source->buffer, streamBufferSize, &countRead) < 0) {
        ERREXIT(cinfo, JERR_FILE_READ);
    }
    if (countRead == 0) {
        if (source->startOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        source->pub.next_input_byte = endOfImage;
        source->pub.bytes_in_buffer = sizeof endOfImage;
    } else {
        source->pub.next_input_byte = source->buffer;
        source->pub.bytes_in_buffer = countRead;
    }
    source->startOfFile = FALSE;
    return TRUE;
}

void skipInputData(j_decompress_ptr cinfo, long count)
{
    if (count <= 0) return;
    jpeg_source_mgr* source = cinfo->src;
    while (static_cast<size_t>(count) > source->bytes_in_buffer) {
        count -= static_cast<long>(source->bytes_in_buffer);
        source->fill_input_buffer(cinfo); // never suspends: it returns TRUE or leaves
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= static_cast<size_t>(count);
}

void termSource(j_decompress_ptr) {}

} // namespace

void useStreamSource(j_decompress_ptr cinfo, HYStream stream, const JOCTET* replay, size_t replaySize)
{
    j_common_ptr common = reinterpret_cast<j_common_ptr>(cinfo);
    auto* source = static_cast<StreamSource*>(cinfo->mem->alloc_small(common, JPOOL_PERMANENT, sizeof(StreamSource)));
    source->buffer = static_cast<JOCTET*>(cinfo->mem->alloc_small(common, JPOOL_PERMANENT, streamBufferSize));
    source->stream = stream;
    source->startOfFile = TRUE;
    source->pub.init_source = initSource;
    source->pub.fill_input_buffer = fillInputBuffer;
    source->pub.skip_input_data = skipInputData;
    source->pub.resync_to_restart = jpeg_resync_to_restart;
    source->pub.term_source = termSource;
    source->pub.next_input_byte = replay;
    source->pub.bytes_in_buffer = replaySize;
    cinfo->src = &source->pub;
}

} // namespace y::images::jpeg
