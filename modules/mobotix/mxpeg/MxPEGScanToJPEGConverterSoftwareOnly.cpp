/*
 * Recodes each frame as a JPEG image without going through pixels, apart from the chroma of
 * Y21U11V11 frames. decodeFrame checks the frame, reads its scan into the coefficient store,
 * encodes the entire store and only then sends headers, scan data and end marker to the receiver.
 * The store outlives the frame, which is how tiles that a frame leaves out still appear in its
 * image. The block plan set up at the start of decodeFrame is used until the image is written,
 * since the quantisation tables in the headers come from it.
 */
#include "modules/mobotix/mxpeg/MxPEGScanToJPEGConverterSoftwareOnly.h"

#include "modules/mobotix/mxpeg/MxPEGForwardTransform.h"
#include "modules/mobotix/mxpeg/MxPEGInverseTransform.h"
#include "modules/mobotix/mxpeg/MxPEGJpegHeaders.h"
#include "modules/mobotix/mxpeg/mxmStatusMessages.h"

namespace mx {

namespace {

constexpr const char* converterInterfaces[] = {
    "IMxPEGScanToJPEGConverter", "IUndecodedMxPEGFrameReceiver", "ISendsSegmentedStream", "IErrorState",
};

constexpr std::int32_t maxJpegSide = 0xFFFF;

std::int32_t tilesFor(std::int32_t side)
{
    // Rounds up, so a partly covered tile counts: 641 pixels need 656 / 16 = 41 tiles.
    return (side + 15) / 16;
}

// The plan positions of the luminance, blue and red blocks of a unit.
struct UnitLayout {
    int luminance;
    int blue;
    int red;
};

constexpr UnitLayout modeZeroLayout{0, 4, 5};
constexpr UnitLayout modeOneLayout{0, 2, 3};

// Returns null both for success and for a failure that has already been reported, so readBlock
// sends no second message.
const char* failureText(MxPEGScanDecoderSoftwareOnlyCore::BlockFailure failure)
{
    using Failure = MxPEGScanDecoderSoftwareOnlyCore::BlockFailure;
    switch (failure) {
    case Failure::dcSymbol:
        return "huffman_leaf_node DC == 0";
    case Failure::dcExtraBits:
    case Failure::acExtraBits:
        return "return val consumeAdditionalBits() == 0";
    case Failure::acSymbol:
        return "huffman_leaf_node AC == 0";
    case Failure::none:
    case Failure::tooManyCoefficients: // reported where it was found
        break;
    }
    return nullptr;
}

} // namespace

const ComponentIdentity MxPEGScanToJPEGConverterSoftwareOnly::identity{"MxPEGScanToJPEGConverterSoftwareOnly",
                                                                       converterInterfaces};

MxPEGScanToJPEGConverterSoftwareOnly::MxPEGScanToJPEGConverterSoftwareOnly() : IdentifiedComponent(identity) {}

MxPEGScanToJPEGConverterSoftwareOnly::~MxPEGScanToJPEGConverterSoftwareOnly()
{
    delete receiver_;
}

void MxPEGScanToJPEGConverterSoftwareOnly::setSegmentedStreamReceiver(ISegmentedStreamReceiver* receiver)
{
    // Setting the same receiver again must not delete it, since the pointer stays in use.
    if (receiver != receiver_) {
        delete receiver_;
        receiver_ = receiver;
    }
}

// The flag does not stop later conversions, because decodeFrame never consults it.
void MxPEGScanToJPEGConverterSoftwareOnly::setErrorState()
{
    errorState_ = true;
    if (receiver_ != nullptr) {
        receiver_->setErrorState();
    }
}

// Returns 0 on success and failure alike; a failure shows only through the error state.
std::int32_t MxPEGScanToJPEGConverterSoftwareOnly::decodeFrame(const mxmUndecodedMxPEGFrameDescriptor& frame)
{
    // The order matters: the receiver is needed for any output, and preparePlan also resets the DC
    // predictors that the scan starts from. A frame refused here leaves the store as it was.
    if (receiver_ == nullptr || !preparePlan(frame) || !frameFitsImage(frame)) {
        setErrorState();
        return 0;
    }
    adoptTileCounts(frame);
    if (!startScan(frame.scanStart, frame.scanBytes) || !readScan(frame)) {
        setErrorState();
        return 0;
    }
    // The scan is encoded in full before anything is sent, so a value that cannot be coded never
    // leaves the receiver with half an image.
    if (!encodeTiles()) {
        mxm::sendStatusMessage(this, mxm::statusWarning, "out of range");
        setErrorState();
        return 0;
    }
    writeImage(frame);
    return 0;
}

// The image's frame header holds 16-bit sides, and its scan must code exactly the
// tiles those sides need.
bool MxPEGScanToJPEGConverterSoftwareOnly::frameFitsImage(const mxmUndecodedMxPEGFrameDescriptor& frame) const
{
    return frame.width >= 1 && frame.width <= maxJpegSide && frame.height >= 1 && frame.height <= maxJpegSide &&
           frame.tilesAcross == tilesFor(frame.width) && frame.tilesDown == tilesFor(frame.height);
}

void MxPEGScanToJPEGConverterSoftwareOnly::adoptTileCounts(const mxmUndecodedMxPEGFrameDescriptor& frame)
{
    // While the tile counts stay the same the store is left alone, which preserves the
    // coefficients of earlier frames.
    if (store_.fits(frame.tilesAcross, frame.tilesDown)) {
        return;
    }
    store_.reallocate(frame.tilesAcross, frame.tilesDown);
    // Two blocks of 64 samples per column, blue then red: 40 tiles across take 5120 values, and
    // column 3 starts at 384.
    upperChroma_.assign(static_cast<std::size_t>(frame.tilesAcross) * 2 * 64, 0);
    mxm::sendStatusMessage(this, mxm::statusInformation, "reallocated coeff buffer");
}

bool MxPEGScanToJPEGConverterSoftwareOnly::readScan(const mxmUndecodedMxPEGFrameDescriptor& frame)
{
    if (!tileMapUsable(frame)) {
        return false;
    }
    return frame.samplingMode == mxmSamplingY22U11V11 ? readModeZero(frame) : readModeOne(frame);
}

// Tiles in raster order, only those the map names when there is one; each unit's 6
// blocks go to the tile's place as they are.
bool MxPEGScanToJPEGConverterSoftwareOnly::readModeZero(const mxmUndecodedMxPEGFrameDescriptor& frame)
{
    for (std::int64_t tile = 0; tile < store_.tileCount(); ++tile) {
        if (!tileIsCoded(frame, tile)) {
            continue;
        }
        Block* blocks = store_.tile(tile);
        for (int b = 0; b < MxPEGCoefficientStore::blocksPerTile; ++b) {
            // Plan index and store position coincide in this mode: 0-3 luminance, 4 blue, 5 red.
            // Skipped tiles consume no bits and leave the predictors untouched.
            if (!readBlock(b, blocks[b])) {
                return false;
            }
        }
    }
    return true;
}

// Units of 16x8 pixels, even unit rows the tiles' upper halves, odd rows their lower
// halves. Luminance goes to the tile's top or bottom blocks unchanged; the chroma of
// the two halves becomes one 8x8 block, their vertical average, coded anew.
bool MxPEGScanToJPEGConverterSoftwareOnly::readModeOne(const mxmUndecodedMxPEGFrameDescriptor& frame)
{
    // readScan has already refused any tile map in this layout, so each unit of each row is
    // present in the scan.
    const UnitLayout unit = modeOneLayout;
    for (std::int32_t unitRow = 0; unitRow < 2 * frame.tilesDown; ++unitRow) {
        const bool upperHalf = unitRow % 2 == 0;
        for (std::int32_t column = 0; column < frame.tilesAcross; ++column) {
            // Two unit rows share one tile row: unit row 5 is the lower half of tile row 2.
            Block* blocks = store_.tile(std::int64_t{unitRow / 2} * frame.tilesAcross + column);
            std::int16_t* upper = upperChroma_.data() + static_cast<std::size_t>(column) * 2 * 64;
            const int top = upperHalf ? 0 : 2;
            // Blocks are read in the order they lie in the scan, luminance, blue, red; a different
            // order would decode them with the wrong tables and predictors.
            if (!readBlock(unit.luminance, blocks[top]) || !readBlock(unit.luminance + 1, blocks[top + 1])) {
                return false;
            }
            if (upperHalf) {
                if (!readChromaSamples(unit.blue, upper) || !readChromaSamples(unit.red, upper + 64)) {
                    return false;
                }
                continue;
            }
            // Serves blue first and then red, so blue has to be averaged before red is read into
            // it.
            std::int16_t lower[64];
            if (!readChromaSamples(unit.blue, lower)) {
                return false;
            }
            averageChromaHalves(unit.blue, upper, lower, blocks[4]);
            if (!readChromaSamples(unit.red, lower)) {
                return false;
            }
            averageChromaHalves(unit.red, upper + 64, lower, blocks[5]);
        }
    }
    return true;
}

// Reads one block of quantised coefficients and reports why it stopped, if it did.
bool MxPEGScanToJPEGConverterSoftwareOnly::readBlock(int planIndex, std::int16_t coefficients[64])
{
    const BlockFailure failure = decodeQuantizedBlock(planIndex, coefficients);
    if (const char* text = failureText(failure)) {
        mxm::sendStatusMessage(this, mxm::statusWarning, text);
    }
    return failure == BlockFailure::none;
}

// A chroma block's samples without the level shift (-256..255).
bool MxPEGScanToJPEGConverterSoftwareOnly::readChromaSamples(int planIndex, std::int16_t samples[64])
{
    if (!readBlock(planIndex, samples)) {
        return false;
    }
    // Samples are needed here because the two halves were quantised separately and are averaged
    // pixel row by pixel row.
    dequantize(planIndex, samples);
    inverseTransformBlockUnshifted(samples);
    return true;
}

// Rows 0-3 from the upper half's row pairs, rows 4-7 from the lower half's, each sample
// (a >> 1) + (b >> 1); then transformed and quantised with the block's own table.
void MxPEGScanToJPEGConverterSoftwareOnly::averageChromaHalves(int planIndex, const std::int16_t upper[64],
                                                                const std::int16_t lower[64],
                                                                std::int16_t coefficients[64])
{
    std::int16_t averaged[64];
    for (int row = 0; row < 8; ++row) {
        const std::int16_t* half = row < 4 ? upper : lower;
        // Each output row merges two source rows: row 5 takes rows 2 and 3 of the lower half.
        const int source = 2 * (row % 4);
        for (int x = 0; x < 8; ++x) {
            // Halving before adding keeps the sum within the range of the inputs: 5 and 7 give 2 +
            // 3 = 5, so the result may fall slightly below the true mean.
            averaged[row * 8 + x] =
                static_cast<std::int16_t>((half[source * 8 + x] >> 1) + (half[(source + 1) * 8 + x] >> 1));
        }
    }
    forwardTransformBlock(averaged, quantizationOf(planIndex), coefficients);
}

// Every tile in raster order, its 4 luminance blocks, then blue, then red; false when a
// DC step lies beyond what the standard tables code.
bool MxPEGScanToJPEGConverterSoftwareOnly::encodeTiles()
{
    static constexpr int componentOfBlock[MxPEGCoefficientStore::blocksPerTile] = {0, 0, 0, 0, 1, 2};
    encoder_.startScan();
    for (std::int64_t tile = 0; tile < store_.tileCount(); ++tile) {
        const Block* blocks = store_.tile(tile);
        for (int b = 0; b < MxPEGCoefficientStore::blocksPerTile; ++b) {
            if (!encoder_.encodeBlock(blocks[b], componentOfBlock[b])) {
                return false;
            }
        }
    }
    encoder_.finishScan();
    return true;
}

void MxPEGScanToJPEGConverterSoftwareOnly::writeImage(const mxmUndecodedMxPEGFrameDescriptor& frame)
{
    // The chroma tables sit at plan positions 4 and 5 or 2 and 3, depending on the mode.
    const UnitLayout unit = frame.samplingMode == mxmSamplingY22U11V11 ? modeZeroLayout : modeOneLayout;
    const JpegQuantizationTables tables{quantizationOf(unit.luminance), quantizationOf(unit.blue),
                                        quantizationOf(unit.red)};
    headers_.clear();
    // The casts lose nothing, as frameFitsImage has limited both sides to 65535.
    appendJpegHeaders(headers_, static_cast<std::uint16_t>(frame.width), static_cast<std::uint16_t>(frame.height),
                      tables);
    // The three parts must go out in this order, and endSegment follows once the image is
    // complete.
    receiver_->receive(headers_.data(), headers_.size());
    receiver_->receive(encoder_.data().data(), encoder_.data().size());
    std::vector<std::uint8_t> end;
    appendJpegEnd(end);
    receiver_->receive(end.data(), end.size());
    receiver_->endSegment(0, 0, 0);
    ++framesConverted_;
}

} // namespace mx
