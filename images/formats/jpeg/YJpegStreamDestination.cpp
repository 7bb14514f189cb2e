// libjpeg's destination manager over a stream, written in 4096-byte blocks.
#include "images/formats/jpeg/YJpegLib.h"

namespace y::images::jpeg {
namespace {

// Gives libjpeg a buffer to fill and passes it to the stream each time it is full, then once more,
// partly filled, at the end. useStreamDestination installs the callbacks; libjpeg calls
// initDestination when compression starts, emptyOutputBuffer whenever the buffer runs out and
// termDestination at the finish. The callbacks share this struct through cinfo->dest, and the cast
// back relies on pub being its first member.
struct StreamDestination {
    jpeg_destination_mgr pub;
    HYStream stream;
    JOCTET* buffer;
};

StreamDestination* destinationOf(j_compress_ptr cinfo) { return reinterpret_cast<StreamDestination*>(cinfo->dest); }

void initDestination(j_compress_ptr cinfo)
{
    StreamDestination* destination = destinationOf(cinfo);
    // Image-pool memory goes when the image ends, so the buffer is allocated anew for each one,
    // while the struct stays in the permanent pool.
    destination->buffer = static_cast<JOCTET*>(
        cinfo->mem->alloc_small(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, streamBufferSize));
    destination->pub.next_output_byte = destination->buffer;
    destination->pub.free_in_buffer = streamBufferSize;
}

void writeOrLeave(j_compress_ptr cinfo, size_t count)
{
    StreamDestination* destination = destinationOf(cinfo);
    // ERREXIT does not return, so callers go on only after a successful write.
    if (YStreamWrite(destination->stream, destination->buffer, static_cast<YUInt32>(count)) < 0) {
        ERREXIT(cinfo, JERR_FILE_WRITE);
    }
}

boolean emptyOutputBuffer(j_compress_ptr cinfo)
{
    // libjpeg calls this with the whole buffer full, whatever free_in_buffer says.
    writeOrLeave(cinfo, streamBufferSize);
    destinationOf(cinfo)->pub.next_output_byte = destinationOf(cinfo)->buffer;
    destinationOf(cinfo)->pub.free_in_buffer = streamBufferSize;
    return TRUE;
}

void termDestination(j_compress_ptr cinfo)
{
    // With 3996 of the 4096 bytes free, 100 are written.
    const size_t used = streamBufferSize - cinfo->dest->free_in_buffer;
    if (used > 0) writeOrLeave(cinfo, used);
}

} // namespace

void useStreamDestination(j_compress_ptr cinfo, HYStream stream)
{
    auto* destination = static_cast<StreamDestination*>(cinfo->mem->alloc_small(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(StreamDestination)));
    destination->stream = stream;
    destination->buffer = nullptr;
    destination->pub.init_destination = initDestination;
    destination->pub.empty_output_buffer = emptyOutputBuffer;
    destination->pub.term_destination = termDestination;
    cinfo->dest = &destination->pub;
}

} // namespace y::images::jpeg
