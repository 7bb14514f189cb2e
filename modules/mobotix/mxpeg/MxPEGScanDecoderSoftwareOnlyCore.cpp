/*
 * Turns the entropy-coded bytes of a scan into 8x8 blocks for the classes derived from it. Tables
 * arrive first and stay until replaced; preparePlan then resolves them into one entry per block of
 * a coding unit and zeroes the DC predictors, and startScan points the bit reader at the data.
 * Blocks must then be decoded in plan order, because the reader position and the predictors carry
 * over from each block to the next.
 */
#include "modules/mobotix/mxpeg/MxPEGScanDecoderSoftwareOnlyCore.h"

#include "modules/mobotix/mxpeg/MxPEGInverseTransform.h"
#include "modules/mobotix/mxpeg/mxmStatusMessages.h"

#include <algorithm>

namespace mx {

const std::array<std::uint8_t, 64> zigzagOrder = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

namespace {

// Adds in 16 bits, wrapping as the decoder's 16-bit arithmetic does.
std::int16_t wrap16(std::int32_t value)
{
    // Keeps the low 16 bits and reads them as signed, so 40000 becomes -25536.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) & 0xFFFF));
}

} // namespace

MxPEGScanDecoderSoftwareOnlyCore::MxPEGScanDecoderSoftwareOnlyCore()
{
    mxm::sendStatusMessage(this, mxm::statusInformation, "using software-only MxPEG decoding");
}

// The incoming values are in zigzag order and are stored in natural order, so table[2] lands at
// position 8 and dequantize can multiply index by index. Replacing a table frees the old array, so
// pointers in the plan hold only until the next table is set; preparePlan has to run again after
// that.
void MxPEGScanDecoderSoftwareOnlyCore::setQuantizationTable(std::int32_t index, const std::uint8_t* table)
{
    auto& slot = quantization_[static_cast<std::size_t>(std::clamp(index, 0, 3))];
    slot.reset(new std::int16_t[64]);
    for (int k = 0; k < 64; ++k) {
        slot[zigzagOrder[static_cast<std::size_t>(k)]] = table[k];
    }
}

void MxPEGScanDecoderSoftwareOnlyCore::setHuffmanTable(mxmHuffmanTableId id, const std::uint8_t* table)
{
    const int tableClass = id.tableClass == 0 ? 0 : 1;
    const int number = std::clamp(id.number, 0, 3);
    // Slots 0-3 hold the DC trees and 4-7 the AC trees, so class 1, number 2 goes to slot 6.
    // preparePlan relies on the same split.
    trees_[static_cast<std::size_t>(tableClass * 4 + number)] = MxPEGHuffmanTree::build(table);
}

// Resolves the table numbers of each component once per frame, so the block decoder follows plain
// pointers. A sampling mode other than Y22U11V11 gets the 4-block plan.
bool MxPEGScanDecoderSoftwareOnlyCore::preparePlan(const mxmUndecodedMxPEGFrameDescriptor& frame)
{
    if (frame.componentCount != 3) {
        return false;
    }
    static constexpr int modeZeroComponents[] = {0, 0, 0, 0, 1, 2};
    static constexpr int modeOneComponents[] = {0, 0, 1, 2};
    const bool modeZero = frame.samplingMode == mxmSamplingY22U11V11;
    blocksPerUnit_ = modeZero ? 6 : 4;
    for (int i = 0; i < blocksPerUnit_; ++i) {
        const int component = modeZero ? modeZeroComponents[i] : modeOneComponents[i];
        const mxmMxPEGComponent& record = frame.components[component];
        PlannedBlock& block = plan_[static_cast<std::size_t>(i)];
        block.component = component;
        block.dcTree = trees_[static_cast<std::size_t>(std::clamp(record.dcTable, 0, 3))].get();
        block.acTree = trees_[static_cast<std::size_t>(4 + std::clamp(record.acTable, 0, 3))].get();
        block.quantization = quantization_[static_cast<std::size_t>(std::clamp(record.quantizationTable, 0, 3))].get();
        // A table that was never set is a null slot; stopping here lets decodeCoefficients
        // dereference all three pointers unchecked.
        if (block.dcTree == nullptr || block.acTree == nullptr || block.quantization == nullptr) {
            return false;
        }
    }
    predictors_.fill(0);
    return true;
}

bool MxPEGScanDecoderSoftwareOnlyCore::startScan(const std::uint8_t* scan, std::int32_t bytes)
{
    position_ = scan;
    mask_ = 0x80;
    // Counts the byte being read as well, so it stays above 0 until the last bit of the last byte
    // is taken.
    remaining_ = bytes;
    return scan != nullptr && bytes > 0;
}

// After a byte's last bit the reader moves on; a finished 0xFF must be followed by a
// stuffed 0x00, since any marker ends the scan's data.
bool MxPEGScanDecoderSoftwareOnlyCore::readBit(int& bit)
{
    // Dereferences the position without a check, so callers must make sure that remaining_ is
    // above 0.
    bit = (*position_ & mask_) != 0 ? 1 : 0;
    mask_ = static_cast<std::uint8_t>(mask_ >> 1);
    if (mask_ != 0) {
        return true;
    }
    mask_ = 0x80;
    const std::uint8_t finished = *position_++;
    --remaining_;
    if (finished != 0xFF) {
        return true;
    }
    if (remaining_ <= 0) {
        mxm::sendStatusMessage(this, mxm::statusError, "not more scan bytes!");
        return false;
    }
    if (*position_ != 0x00) {
        mxm::sendStatusMessage(this, mxm::statusError, "unexpected marker encountered!");
        return false;
    }
    // Steps over the stuffed zero so that its bits are not taken for code bits.
    ++position_;
    --remaining_;
    return true;
}

// Walks the tree from the root, one branch per bit, until it meets a leaf. Returns false when a
// code leads nowhere, when readBit fails or when the bytes run out before a leaf.
bool MxPEGScanDecoderSoftwareOnlyCore::decodeSymbol(const MxPEGHuffmanTree& tree, std::uint8_t& symbol)
{
    std::int32_t node = MxPEGHuffmanTree::root;
    while (remaining_ > 0) {
        int bit = 0;
        if (!readBit(bit)) {
            return false;
        }
        node = tree.branch(node, bit);
        if (MxPEGHuffmanTree::isLeaf(node)) {
            symbol = MxPEGHuffmanTree::symbolOf(node);
            return true;
        }
        if (node == MxPEGHuffmanTree::invalidNode) {
            mxm::sendStatusMessage(this, mxm::statusError, " !!! invalid codeword !!!");
            return false;
        }
    }
    return false;
}

// Reads size bits and maps the lower half of their range to negative values. With size 3, bits 101
// give 5, while 010 is 2, below 4, and gives 2 - 8 + 1 = -5. The size must be at least 1, because
// the shift by size - 1 would otherwise be negative; callers skip the call for size 0.
bool MxPEGScanDecoderSoftwareOnlyCore::receiveExtend(int size, std::int32_t& value)
{
    std::int32_t bits = 0;
    for (int i = 0; i < size; ++i) {
        int bit = 0;
        if (remaining_ <= 0 || !readBit(bit)) {
            return false;
        }
        bits = bits << 1 | bit;
    }
    value = bits >= (1 << (size - 1)) ? bits : bits - (1 << size) + 1;
    return true;
}

MxPEGScanDecoderSoftwareOnlyCore::BlockFailure
MxPEGScanDecoderSoftwareOnlyCore::decodeCoefficients(const PlannedBlock& block, std::int16_t coefficients[64])
{
    std::uint8_t symbol = 0;
    if (!decodeSymbol(*block.dcTree, symbol)) {
        return BlockFailure::dcSymbol;
    }
    std::int32_t difference = 0;
    const int dcSize = symbol & 0x0F;
    if (dcSize > 0 && !receiveExtend(dcSize, difference)) {
        return BlockFailure::dcExtraBits;
    }
    std::int16_t& predictor = predictors_[static_cast<std::size_t>(block.component)];
    // The stream codes only the difference from the previous block of the same component, so the
    // sum has to be stored back before the next block is read.
    predictor = wrap16(predictor + difference);
    std::fill(coefficients, coefficients + 64, std::int16_t{0});
    coefficients[0] = predictor;

    // k + remaining stays 64 throughout the loop, with k the next zigzag index to fill.
    int k = 1;
    int remaining = 63;
    while (remaining > 0) {
        if (!decodeSymbol(*block.acTree, symbol)) {
            return BlockFailure::acSymbol;
        }
        // A zero symbol ends the block; the coefficients not yet reached keep the zeros from the
        // fill above.
        if (symbol == 0) {
            break;
        }
        const int run = symbol >> 4;
        const int size = symbol & 0x0F;
        std::int32_t value = 0;
        if (size > 0 && !receiveExtend(size, value)) {
            return BlockFailure::acExtraBits;
        }
        // Must come before the write: it guarantees k + run <= 63. At k = 60 there are 4 places
        // left, so a run of 3 still fits and a run of 4 fails.
        if (run + 1 > remaining) {
            mxm::sendStatusMessage(this, mxm::statusWarning, "too many AC coeffs!");
            return BlockFailure::tooManyCoefficients;
        }
        k += run;
        // With size 0 the value is 0, so a symbol of run 15 and size 0 simply moves on by 16
        // positions.
        coefficients[zigzagOrder[static_cast<std::size_t>(k)]] = wrap16(value);
        ++k;
        remaining -= run + 1;
    }
    return BlockFailure::none;
}

MxPEGScanDecoderSoftwareOnlyCore::BlockFailure
MxPEGScanDecoderSoftwareOnlyCore::decodeQuantizedBlock(int planIndex, std::int16_t coefficients[64])
{
    return decodeCoefficients(plan_[static_cast<std::size_t>(planIndex)], coefficients);
}

void MxPEGScanDecoderSoftwareOnlyCore::dequantize(int planIndex, std::int16_t coefficients[64]) const
{
    const std::int16_t* quantization = quantizationOf(planIndex);
    for (int i = 0; i < 64; ++i) {
        coefficients[i] = wrap16(std::int32_t{coefficients[i]} * quantization[i]);
    }
}

const std::int16_t* MxPEGScanDecoderSoftwareOnlyCore::quantizationOf(int planIndex) const
{
    return plan_[static_cast<std::size_t>(planIndex)].quantization;
}

// Works in place: the same 64 values are first quantised coefficients, then dequantised ones, then
// samples. After a failure the array does not hold usable samples.
bool MxPEGScanDecoderSoftwareOnlyCore::decodeBlock(int planIndex, std::int16_t samples[64])
{
    if (decodeQuantizedBlock(planIndex, samples) != BlockFailure::none) {
        return false;
    }
    dequantize(planIndex, samples);
    inverseTransformBlock(samples);
    return true;
}

bool MxPEGScanDecoderSoftwareOnlyCore::tileMapUsable(const mxmUndecodedMxPEGFrameDescriptor& frame)
{
    if (frame.tileMap == nullptr) {
        return true;
    }
    if (frame.samplingMode != mxmSamplingY22U11V11) {
        mxm::sendStatusMessage(this, mxm::statusWarning, "bitmask can not be used in Y21U11V11 sampling mode!");
        return false;
    }
    // Computed in 64 bits so that the product cannot overflow. A frame of 40 by 30 tiles has 1200
    // tiles and needs a map of at least 150 bytes.
    const std::int64_t tiles = std::int64_t{frame.tilesAcross} * frame.tilesDown;
    return std::int64_t{frame.tileMapBytes} * 8 >= tiles;
}

bool MxPEGScanDecoderSoftwareOnlyCore::tileIsCoded(const mxmUndecodedMxPEGFrameDescriptor& frame, std::int64_t tile)
{
    // The highest bit of a byte stands for its first tile: tile 10 is looked up in byte 1 with
    // mask 0x20. The index is not checked here, so tileMapUsable must have accepted the frame
    // first.
    return frame.tileMap == nullptr || (frame.tileMap[tile / 8] & (0x80 >> (tile % 8))) != 0;
}

} // namespace mx
