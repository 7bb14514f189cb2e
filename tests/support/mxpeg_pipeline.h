// The MxPEG decoding pipeline as the camera module builds it: a stream source, the
// parser, the software scan decoder and the frame dumper writing each finished picture
// into a memory writer; and the parser feeding the JPEG converter, which writes one JPEG
// image a frame into a memory writer. For tests, fuzz targets and benchmarks.
#pragma once

#include "modules/mobotix/mxpeg/MemoryWriter.h"
#include "modules/mobotix/mxpeg/MxPEGParser.h"
#include "modules/mobotix/mxpeg/MxPEGRawFrameDumper.h"
#include "modules/mobotix/mxpeg/MxPEGScanDecoderSoftwareOnly.h"
#include "modules/mobotix/mxpeg/MxPEGScanToJPEGConverterSoftwareOnly.h"
#include "support/mxpeg_stream_writer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace mxpegtest {

// Serves fixed bytes; read n (counting from 0) returns at most chunks[n % size] bytes
// (every byte asked for when chunks is empty or the entry is 0).
class PlannedSource : public mxmObject, public virtual mx::IStreamSource {
public:
    PlannedSource(const std::uint8_t* bytes, std::size_t size, std::vector<std::size_t> chunks = {})
        : bytes_(bytes), size_(size), chunks_(std::move(chunks))
    {
    }
    std::int32_t read(std::uint8_t* buffer, std::int32_t maxBytes) override
    {
        std::size_t count = std::min(size_ - position_, static_cast<std::size_t>(std::max(maxBytes, 0)));
        if (!chunks_.empty()) {
            const std::size_t planned = chunks_[reads_++ % chunks_.size()];
            if (planned > 0) {
                count = std::min(count, planned);
            }
        }
        std::copy(bytes_ + position_, bytes_ + position_ + count, buffer);
        position_ += count;
        return static_cast<std::int32_t>(count);
    }
    bool hasData() override { return position_ < size_; }
    bool errorState() override { return false; }
    void setErrorState() override {}
    bool activate() override { return true; }

private:
    const std::uint8_t* bytes_;
    std::size_t size_;
    std::vector<std::size_t> chunks_;
    std::size_t position_ = 0;
    std::size_t reads_ = 0;
};

// One segment a memory writer holds, with its shape.
struct Segment {
    Bytes bytes;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The segments the writer holds, oldest first.
inline std::vector<Segment> takeSegments(mx::MemoryWriter& writer)
{
    std::vector<Segment> segments;
    for (;;) {
        std::uint8_t* bytes = nullptr;
        std::size_t length = 0;
        Segment segment;
        std::int32_t rowBytes = 0;
        writer.popSegment(bytes, length, segment.width, segment.height, rowBytes);
        if (bytes == nullptr) {
            return segments;
        }
        segment.bytes.assign(bytes, bytes + length);
        delete[] bytes;
        segments.push_back(std::move(segment));
    }
}

class MxpegPipeline {
public:
    // Takes over the source. With dumping suppressed no picture is written out.
    explicit MxpegPipeline(mx::IStreamSource* source, bool dump = true)
        : decoder_(new mx::MxPEGScanDecoderSoftwareOnly), dumper_(new mx::MxPEGRawFrameDumper),
          writer_(new mx::MemoryWriter)
    {
        writer_->setNonBlocking(0, true); // takePictures must not wait for a picture
        dumper_->setDumpSuppressed(!dump);
        dumper_->setSegmentedStreamReceiver(writer_);
        decoder_->setTileReceiver(dumper_);
        parser_.setStreamSource(source);
        parser_.setUndecodedFrameReceiver(decoder_);
    }

    // Parses and decodes until the source gives no more bytes.
    void run(std::int32_t maxBytes = 1 << 16)
    {
        while (parser_.processStreamBytes(maxBytes) > 0) {
        }
    }

    // The pictures written since the last call, oldest first.
    std::vector<RgbPicture> takePictures()
    {
        std::vector<RgbPicture> pictures;
        for (Segment& segment : takeSegments(*writer_)) {
            pictures.push_back({segment.width, segment.height, std::move(segment.bytes)});
        }
        return pictures;
    }

    mx::MxPEGParser& parser() { return parser_; }
    mx::MxPEGScanDecoderSoftwareOnly& decoder() { return *decoder_; }
    mx::MxPEGRawFrameDumper& dumper() { return *dumper_; }

private:
    mx::MxPEGParser parser_;
    mx::MxPEGScanDecoderSoftwareOnly* decoder_; // owned by the parser
    mx::MxPEGRawFrameDumper* dumper_;           // owned by the decoder
    mx::MemoryWriter* writer_;                  // owned by the dumper
};

// The parser feeding the JPEG converter; each image lands in a memory writer.
class MxpegJpegPipeline {
public:
    // Takes over the source.
    explicit MxpegJpegPipeline(mx::IStreamSource* source)
        : converter_(new mx::MxPEGScanToJPEGConverterSoftwareOnly), writer_(new mx::MemoryWriter)
    {
        writer_->setNonBlocking(0, true); // takeImages must not wait for an image
        converter_->setSegmentedStreamReceiver(writer_);
        parser_.setStreamSource(source);
        parser_.setUndecodedFrameReceiver(converter_);
    }

    // Parses and converts until the source gives no more bytes.
    void run(std::int32_t maxBytes = 1 << 16)
    {
        while (parser_.processStreamBytes(maxBytes) > 0) {
        }
    }

    // The images written since the last call, oldest first.
    std::vector<Bytes> takeImages()
    {
        std::vector<Bytes> images;
        for (Segment& segment : takeSegments(*writer_)) {
            images.push_back(std::move(segment.bytes));
        }
        return images;
    }

    mx::MxPEGParser& parser() { return parser_; }
    mx::MxPEGScanToJPEGConverterSoftwareOnly& converter() { return *converter_; }

private:
    mx::MxPEGParser parser_;
    mx::MxPEGScanToJPEGConverterSoftwareOnly* converter_; // owned by the parser
    mx::MemoryWriter* writer_;                            // owned by the converter
};

} // namespace mxpegtest
