// OpenJPEG's streams over memory and the decode and encode sequences of its J2K codec.
#include "images/formats/jpeg2000/YOpenJpeg.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace y::images::openjpeg {

namespace {

// Runs OpenJPEG's codec against memory by giving it read, write, skip and seek callbacks. Decoding
// moves a position through a fixed Source buffer; encoding moves one through a Sink whose vector
// grows on demand. Both sequences create codec and stream, attach the callbacks, set up the codec
// and then run start, body and end in that order. Owning pointers release the codec and stream on
// every return path.
struct CodecFree {
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
using Codec = std::unique_ptr<opj_codec_t, CodecFree>;

struct StreamFree {
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
using Stream = std::unique_ptr<opj_stream_t, StreamFree>;

constexpr auto endOfStream = static_cast<OPJ_SIZE_T>(-1);

// A codestream being read.
struct Source {
    const YByte* data;
    size_t size;
    size_t at;
};

OPJ_SIZE_T readSource(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto& source = *static_cast<Source*>(user);
    // The position never passes size, so the subtraction cannot wrap. With 10 bytes and the
    // position at 8, a request for 4 returns 2, and the next one reports the end.
    const size_t n = std::min<size_t>(count, source.size - source.at);
    if (n == 0) return endOfStream;
    std::memcpy(buffer, source.data + source.at, n);
    source.at += n;
    return n;
}

OPJ_OFF_T skipSource(OPJ_OFF_T count, void* user)
{
    auto& source = *static_cast<Source*>(user);
    // A skip past the end fails and leaves the position where it was; it is not shortened as a
    // read is.
    if (count < 0 || static_cast<uint64_t>(count) > source.size - source.at) return -1;
    source.at += static_cast<size_t>(count);
    return count;
}

OPJ_BOOL seekSource(OPJ_OFF_T position, void* user)
{
    auto& source = *static_cast<Source*>(user);
    // A position equal to size is valid: the next read there reports the end.
    if (position < 0 || static_cast<uint64_t>(position) > source.size) return OPJ_FALSE;
    source.at = static_cast<size_t>(position);
    return OPJ_TRUE;
}

// A codestream being written. OpenJPEG calls back from C: no exception may leave.
struct Sink {
    std::vector<YByte>* bytes;
    size_t at;
};

// Grows the vector to at least end bytes and never shrinks it, so writing after a seek back
// overwrites bytes and keeps those behind them. New bytes are zero.
bool reach(Sink& sink, size_t end)
{
    try {
        if (sink.bytes->size() < end) sink.bytes->resize(end);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

OPJ_SIZE_T writeSink(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto& sink = *static_cast<Sink*>(user);
    if (!reach(sink, sink.at + count)) return endOfStream;
    std::memcpy(sink.bytes->data() + sink.at, buffer, count);
    sink.at += count;
    return count;
}

OPJ_OFF_T skipSink(OPJ_OFF_T count, void* user)
{
    auto& sink = *static_cast<Sink*>(user);
    if (count < 0 || !reach(sink, sink.at + static_cast<size_t>(count))) return -1;
    sink.at += static_cast<size_t>(count);
    return count;
}

// Only moves the position. A seek past the end allocates nothing; the next write fills the gap
// with zeros.
OPJ_BOOL seekSink(OPJ_OFF_T position, void* user)
{
    auto& sink = *static_cast<Sink*>(user);
    if (position < 0) return OPJ_FALSE;
    sink.at = static_cast<size_t>(position);
    return OPJ_TRUE;
}

// Worker threads off; OpenJPEG without thread support has none anyway.
void runWithoutThreads(opj_codec_t* codec) { (void)opj_codec_set_threads(codec, 0); }

} // namespace

Image decode(const YByte* codestream, size_t size)
{
    // Declared before the stream, which holds a pointer to it, so that it is destroyed after the
    // stream.
    Source source{codestream, size, 0};
    Codec codec(opj_create_decompress(OPJ_CODEC_J2K));
    Stream stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE));
    if (!codec || !stream) return nullptr;
    opj_stream_set_user_data(stream.get(), &source, nullptr);
    // Memory has a known end, so OpenJPEG can be told how many bytes there are.
    opj_stream_set_user_data_length(stream.get(), size);
    opj_stream_set_read_function(stream.get(), readSource);
    opj_stream_set_skip_function(stream.get(), skipSource);
    opj_stream_set_seek_function(stream.get(), seekSource);

    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters)) return nullptr;
    runWithoutThreads(codec.get());
    opj_image_t* header = nullptr;
    if (!opj_read_header(stream.get(), codec.get(), &header)) {
        // No owner holds the header yet, so this path frees it by hand; the Image below takes over
        // after success.
        opj_image_destroy(header);
        return nullptr;
    }
    Image image(header);
    // Both steps must succeed; a partly decoded image is freed, not returned.
    if (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get())) {
        return nullptr;
    }
    return image;
}

bool encode(opj_image_t* image, opj_cparameters_t* parameters, std::vector<YByte>* codestream)
{
    // Earlier content is dropped at once. After a failure the vector may hold part of a
    // codestream, so the caller must go by the return value.
    codestream->clear();
    Sink sink{codestream, 0};
    Codec codec(opj_create_compress(OPJ_CODEC_J2K));
    Stream stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE));
    if (!codec || !stream) return false;
    opj_stream_set_user_data(stream.get(), &sink, nullptr);
    opj_stream_set_write_function(stream.get(), writeSink);
    opj_stream_set_skip_function(stream.get(), skipSink);
    opj_stream_set_seek_function(stream.get(), seekSink);

    if (!opj_setup_encoder(codec.get(), parameters, image)) return false;
    runWithoutThreads(codec.get());
    if (!opj_start_compress(codec.get(), image, stream.get()) || !opj_encode(codec.get(), stream.get()) ||
        !opj_end_compress(codec.get(), stream.get())) {
        return false;
    }
    return true;
}

} // namespace y::images::openjpeg
