// The glue between libjpeg and the core runtime: an error manager that prints nothing
// and leaves libjpeg by a long jump, and source and destination managers over streams.
//
// libjpeg reports a fatal error by calling the error manager's error_exit, which must
// not return. Ours jumps back to the recovery point that the calling operation set with
// setjmp right after preparing the error manager. The jump skips every frame between
// libjpeg's call and that point without running destructors, so the functions that set
// a recovery point, and every callback of ours that libjpeg calls, are written C-style:
// no C++ object with a destructor is alive in them across a libjpeg call. What such a
// function must still free after the jump (an image handle, a libjpeg object) lives in
// volatile locals or in the error manager.
#pragma once

#include "core/YStream.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first

#include <jpeglib.h>

#include <jerror.h>

namespace y::images::jpeg {

// The bytes that the streams and libjpeg exchange at a time.
constexpr size_t streamBufferSize = 4096;

// libjpeg's error manager with the recovery point of the running operation.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf recovery;
};

// Standard libjpeg error handling with our error exit and a message output that only
// formats the message and drops it. Returns the manager for cinfo->err. The caller sets
// the recovery point with setjmp(manager->recovery) before the first libjpeg call that
// may fail.
jpeg_error_mgr* useQuietErrorManager(ErrorManager* manager);

// Makes the stream the decompressor's source, read through a 4096-byte buffer from the
// decompressor's permanent pool. The replay bytes (may be none) were already read from
// the stream by the caller and are given to libjpeg first; they must stay valid until
// the decompressor is destroyed. The stream is not repositioned at the end.
void useStreamSource(j_decompress_ptr cinfo, HYStream stream, const JOCTET* replay, size_t replaySize);

// Makes the stream the compressor's destination, written through a 4096-byte buffer
// from the compressor's image pool. The stream is not flushed.
void useStreamDestination(j_compress_ptr cinfo, HYStream stream);

} // namespace y::images::jpeg
