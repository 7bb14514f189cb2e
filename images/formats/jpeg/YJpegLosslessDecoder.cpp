// Decoding a lossless JPEG stream: the markers in stream order, each scan's samples
// straight into the image's rows, and the components no scan reached filled in.
#include "core/YCheck.h"
#include "images/YImageInternal.h"
#include "images/formats/jpeg/YJpegCodec.h"
#include "images/formats/jpeg/YJpegLossless.h"
#include "images/formats/jpeg/YJpegLosslessPrediction.h"
#include "images/formats/jpeg/YJpegLosslessSegments.h"
#include "images/formats/jpeg/YJpegMarkerScan.h"

#include <utility>

namespace y::images::jpeg {
namespace {

// The samples of the 8-bit images this decoder makes.
constexpr int maxPrecision = 8;
constexpr int minPrecision = 2;
// The difference category that stands for 32768 and takes no further bits.
constexpr int largestCategory = 16;

bool isFrameMarker(int code)
{
    return code >= 0xC0 && code <= 0xCF && code != markerDht && code != 0xC8 && code != 0xCC;
}

// The next sample's difference; 0 for a sample whose bits are missing or damaged (no
// code matches, or a category beyond 16), as a decoder that finishes what it can.
int32_t decodeDifference(LosslessInput& input, const huffman::DecodingTable& table)
{
    if (input.exhausted()) return 0;
    const int category = huffman::decodeSymbol(table, [&input] { return input.bit(); });
    if (category <= 0 || category > largestCategory || input.exhausted()) return 0;
    if (category == largestCategory) return 32768;
    const int32_t difference = huffman::extendDifference(input.bits(category), category);
    return input.exhausted() ? 0 : difference;
}

// One component of a scan as it is decoded: its channel in the image, its table and the
// reconstructed samples of the row before and of the current row.
struct ComponentRows {
    size_t channel;
    const huffman::DecodingTable* table;
    std::vector<uint16_t> above;
    std::vector<uint16_t> current;
};

class Decoder {
public:
    explicit Decoder(LosslessInput& input) : input_(input) {}

    YResult run(YJpegInfo* pInfo, HYObject* pHImage);

private:
    // One segment by its marker; *pEnd is set when the stream ends inside it (after a
    // scan has begun, the image is finished with what was decoded).
    YResult readSegment(int marker, bool* pEnd);
    YResult takeFrame(const std::vector<uint8_t>& body);
    YResult takeScan(const std::vector<uint8_t>& body);
    YResult createImage();
    void decodeScan(const Scan& scan);
    void fillComponentsNotDecoded();

    LosslessInput& input_;
    std::vector<uint8_t> body_;
    bool frameSeen_ = false;
    Frame frame_;
    HuffmanTables tables_;
    uint32_t restartInterval_ = 0;
    bool jfifSeen_ = false;
    JfifDensity density_;
    ImageHolder image_;
    std::vector<bool> decoded_; // per component: a scan has decoded it
};

YResult Decoder::run(YJpegInfo* pInfo, HYObject* pHImage)
{
    if (input_.nextMarker() != markerSoi) return raise(Y_ERROR_FAILED);
    for (;;) {
        const int marker = input_.nextMarker();
        if (marker < 0 || marker == markerEoi) break;
        bool end = false;
        Y_RETURN_IF_FAILED(readSegment(marker, &end));
        if (end) break;
    }
    if (input_.failure() < 0 || !image_) return raise(Y_ERROR_FAILED); // a read failed, or no scan came
    fillComponentsNotDecoded();
    if (pInfo != nullptr) *pInfo = {frame_.width, frame_.height};
    *pHImage = image_.release();
    return Y_OK;
}

YResult Decoder::readSegment(int marker, bool* pEnd)
{
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) return Y_OK; // TEM, RSTn: no segment
    // A second start of image, or the stream's end inside a segment, ends the image
    // when one is being decoded.
    *pEnd = marker == markerSoi || !readSegmentBody(input_, &body_);
    if (*pEnd) return image_ ? Y_OK : raise(Y_ERROR_FAILED);
    bool valid = true;
    if (marker == markerSof3) {
        Y_RETURN_IF_FAILED(takeFrame(body_));
    } else if (isFrameMarker(marker)) {
        valid = false; // a second frame of another process
    } else if (marker == markerDht) {
        valid = parseHuffmanTables(body_, &tables_);
    } else if (marker == markerDri) {
        valid = parseRestartInterval(body_, &restartInterval_);
    } else if (marker == markerApp0) {
        parseApp0(body_, &jfifSeen_, &density_);
    } else if (marker == markerSos) {
        Y_RETURN_IF_FAILED(takeScan(body_));
    }
    return valid ? Y_OK : raise(Y_ERROR_FAILED);
}

YResult Decoder::takeFrame(const std::vector<uint8_t>& body)
{
    if (frameSeen_ || !parseFrame(body, &frame_)) return raise(Y_ERROR_FAILED);
    frameSeen_ = true;
    // The images are 8-bit; the lossless process has no sampling factors but 1×1 here.
    if (frame_.precision < minPrecision || frame_.precision > maxPrecision || frame_.width == 0 ||
        frame_.height == 0) {
        return raise(Y_ERROR_FAILED);
    }
    for (const FrameComponent& component : frame_.components) {
        if (component.horizontalSampling != 1 || component.verticalSampling != 1) return raise(Y_ERROR_FAILED);
    }
    if (frame_.components.size() == 4) return raise(Y_ERROR_NOT_SUPPORTED); // CMYK or YCCK
    decoded_.assign(frame_.components.size(), false);
    return Y_OK;
}

YResult Decoder::takeScan(const std::vector<uint8_t>& body)
{
    Scan scan;
    if (!frameSeen_ || !parseScan(body, frame_, tables_, &scan)) return raise(Y_ERROR_FAILED);
    if (!image_) Y_RETURN_IF_FAILED(createImage());
    decodeScan(scan);
    return Y_OK;
}

YResult Decoder::createImage()
{
    const auto count = static_cast<YUInt32>(frame_.components.size());
    YPixelFormat format = unnamedComponentsFormat(count);
    if (count == 1) format = ypfGrayscale;
    if (count == 3) format = ypfRgb;
    YSingle horzResolution = 0, vertResolution = 0;
    resolutionsOf(jfifSeen_, density_, &horzResolution, &vertResolution);
    HYObject created = nullptr;
    Y_RETURN_IF_FAILED(
        YImageCreate(format, frame_.width, frame_.height, 0, horzResolution, vertResolution, &created));
    image_.reset(created);
    return Y_OK;
}

void Decoder::decodeScan(const Scan& scan)
{
    const YImage& image = *imageOf(image_.get());
    const size_t channels = frame_.components.size();
    std::vector<ComponentRows> rows;
    for (const ScanComponent& component : scan.components) {
        rows.push_back({component.frameIndex, &*tables_[static_cast<size_t>(component.table)],
                        std::vector<uint16_t>(frame_.width), std::vector<uint16_t>(frame_.width)});
        decoded_[component.frameIndex] = true;
    }
    const int32_t initial = int32_t{1} << (frame_.precision - scan.pointTransform - 1);
    const uint32_t interval = restartInterval_;
    uint32_t unitsLeft = interval; // MCUs to the next restart marker: one sample of each component
    input_.startEntropyData();
    for (uint32_t y = 0; y < frame_.height; ++y) {
        bool freshRow = y == 0;
        YByte* out = rowOf(image, 0, y);
        for (uint32_t x = 0; x < frame_.width; ++x) {
            if (interval != 0) {
                if (unitsLeft == 0) {
                    input_.takeRestartMarker();
                    unitsLeft = interval;
                    // An interval that begins a row starts its prediction afresh; one
                    // that begins inside a row goes on predicting from the samples
                    // before it, as the streams of encoders that write such intervals
                    // are made.
                    if (x == 0) freshRow = true;
                }
                --unitsLeft;
            }
            for (ComponentRows& component : rows) {
                const int32_t predicted = predictSample(component.current.data(), component.above.data(), x,
                                                        freshRow, scan.predictor, initial);
                const auto sample = static_cast<uint16_t>(predicted + decodeDifference(input_, *component.table));
                component.current[x] = sample;
                out[x * channels + component.channel] = static_cast<YByte>(sample << scan.pointTransform);
            }
        }
        for (ComponentRows& component : rows) std::swap(component.above, component.current);
    }
}

// A component that no scan decoded has all its differences missing: every sample is
// the initial prediction.
void Decoder::fillComponentsNotDecoded()
{
    const YImage& image = *imageOf(image_.get());
    const size_t channels = frame_.components.size();
    const auto initial = static_cast<YByte>(1 << (frame_.precision - 1));
    for (size_t channel = 0; channel < channels; ++channel) {
        if (decoded_[channel]) continue;
        for (uint32_t y = 0; y < frame_.height; ++y) {
            YByte* out = rowOf(image, 0, y);
            for (uint32_t x = 0; x < frame_.width; ++x) out[x * channels + channel] = initial;
        }
    }
}

} // namespace

YResult decodeLossless(HYStream stream, const YByte* replay, size_t replaySize, YJpegInfo* pInfo, HYObject* pHImage)
{
    LosslessInput input(stream, replay, replaySize);
    Decoder decoder(input);
    return decoder.run(pInfo, pHImage);
}

} // namespace y::images::jpeg
