// The MxPEG parser feeding the JPEG converter over a stream in the input, read in the
// chunk sizes the input plans. Every image the converter writes must decode with
// libjpeg-turbo.
//
// Input: byte 0: bits 0-2 the number c of chunk sizes; then c bytes, each a read's size
// (0: as many as asked for), used in turn; the rest is the stream.
#include "support/mxpeg_pipeline.h"
#include "support/mxpeg_reference_decoder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

namespace {

void checkImages(mxpegtest::MxpegJpegPipeline& pipeline)
{
    for (const mxpegtest::Bytes& image : pipeline.takeImages()) {
        try {
            mxpegtest::decodeToRgb(image);
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "converted image does not decode: %s\n", failure.what());
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const size_t chunkCount = data[0] & 7u;
    if (size < 1 + chunkCount) return 0;
    std::vector<size_t> chunks(data + 1, data + 1 + chunkCount);
    // The stream in a block of its own, so that a read past its end is caught.
    const std::vector<uint8_t> stream(data + 1 + chunkCount, data + size);

    mxpegtest::MxpegJpegPipeline pipeline(new mxpegtest::PlannedSource(stream.data(), stream.size(), chunks));
    while (pipeline.parser().processStreamBytes(1 << 14) > 0) {
        checkImages(pipeline); // keeps memory flat over many frames
    }
    checkImages(pipeline);
    return 0;
}
