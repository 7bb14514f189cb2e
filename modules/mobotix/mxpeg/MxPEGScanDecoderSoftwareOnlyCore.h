// What every MxPEG scan decoder shares: the quantisation tables and Huffman trees the
// parser hands on, the bit reader over a scan, and the decoding of one 8x8 block
// (Huffman decoding, dequantisation, inverse transform) along the frame's block plan.
// Any failure (an invalid code, a marker inside the scan, the scan running out, too
// many AC coefficients) is reported and makes the block fail; the caller ends the frame.
#pragma once

#include "modules/mobotix/mxpeg/MxInterfaces.h"
#include "modules/mobotix/mxpeg/MxPEGHuffmanTree.h"

#include <array>
#include <memory>

namespace mx {

class MxPEGScanDecoderSoftwareOnlyCore : public mxmObject, public virtual IUndecodedMxPEGFrameReceiver {
public:
    static constexpr int maxBlocksPerUnit = 6;

    // Where a block's decoding stopped; "too many AC coeffs!" has been reported by the
    // time tooManyCoefficients comes back, the bit reader's own faults likewise.
    enum class BlockFailure { none, dcSymbol, dcExtraBits, acSymbol, acExtraBits, tooManyCoefficients };

    MxPEGScanDecoderSoftwareOnlyCore();

    void setQuantizationTable(std::int32_t index, const std::uint8_t* table) override;
    void setHuffmanTable(mxmHuffmanTableId id, const std::uint8_t* table) override;

protected:
    // One block of a coding unit: its component (for the DC predictor) and tables.
    struct PlannedBlock {
        int component = 0;
        const MxPEGHuffmanTree* dcTree = nullptr;
        const MxPEGHuffmanTree* acTree = nullptr;
        const std::int16_t* quantization = nullptr;
    };

    // The plan of the frame's sampling mode (6 blocks for Y22U11V11, 4 for Y21U11V11)
    // with the DC predictors at 0; false when the frame has not exactly 3 components
    // or a table is missing.
    bool preparePlan(const mxmUndecodedMxPEGFrameDescriptor& frame);
    int blocksPerUnit() const { return blocksPerUnit_; }
    // The scan to read; false when it is empty.
    bool startScan(const std::uint8_t* scan, std::int32_t bytes);
    // Decodes the plan's block into 64 samples 0..255 (natural order).
    bool decodeBlock(int planIndex, std::int16_t samples[64]);

    // Decodes the plan's block into its 64 quantised coefficients (natural order),
    // updating the component's DC predictor.
    BlockFailure decodeQuantizedBlock(int planIndex, std::int16_t coefficients[64]);
    // Multiplies the coefficients by the plan's block's quantisation values, in the
    // decoder's 16-bit arithmetic.
    void dequantize(int planIndex, std::int16_t coefficients[64]) const;
    // The plan's block's quantisation table (natural order).
    const std::int16_t* quantizationOf(int planIndex) const;

    // Whether the frame's tile map, if any, can be used: only in the Y22U11V11 layout
    // (else reported), and only when it holds a bit for each of the frame's tiles.
    bool tileMapUsable(const mxmUndecodedMxPEGFrameDescriptor& frame);
    // Whether the frame's scan codes the tile (raster index): every tile without a map.
    static bool tileIsCoded(const mxmUndecodedMxPEGFrameDescriptor& frame, std::int64_t tile);

private:
    bool readBit(int& bit);
    bool decodeSymbol(const MxPEGHuffmanTree& tree, std::uint8_t& symbol);
    bool receiveExtend(int size, std::int32_t& value);
    BlockFailure decodeCoefficients(const PlannedBlock& block, std::int16_t coefficients[64]);

    std::array<std::unique_ptr<std::int16_t[]>, 4> quantization_;
    std::array<std::unique_ptr<MxPEGHuffmanTree>, 8> trees_;

    std::array<PlannedBlock, maxBlocksPerUnit> plan_{};
    int blocksPerUnit_ = 0;
    std::array<std::int16_t, 3> predictors_{};

    const std::uint8_t* position_ = nullptr;
    std::uint8_t mask_ = 0x80;
    std::int32_t remaining_ = 0;
};

// Natural (row-major) position of zigzag index k.
extern const std::array<std::uint8_t, 64> zigzagOrder;

} // namespace mx
