// Compression 6 of IHead files: a Huffman table of difference categories (code lengths
// up to 10), a predictor, then for every pixel its category's code and the category's
// bits of the difference from the pixel's prediction.
#include "core/YCheck.h"
#include "images/formats/YHuffmanTables.h"
#include "images/formats/ihead/YIHeadInternal.h"

namespace y::images::ihead {
namespace {

constexpr int longestCode = 10;
// Differences of 8-bit pixels need categories up to 8; the format allows 9.
constexpr int largestCategory = 9;

YResult damaged() { return raise(Y_ERROR_FORMAT); }

// The data's bits, most significant first; beyond the end zero bits, and ranOut is set.
class BitReader {
public:
    BitReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    int bit()
    {
        if (position_ >= size_) {
            ranOut = true;
            return 0;
        }
        const int value = data_[position_] >> (7 - bitInByte_) & 1;
        if (++bitInByte_ == 8) {
            bitInByte_ = 0;
            ++position_;
        }
        return value;
    }

    uint32_t bits(int count)
    {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i) value = value << 1 | static_cast<uint32_t>(bit());
        return value;
    }

    bool ranOut = false;

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
    int bitInByte_ = 0;
};

// The table at the start of the data: a byte n, ten counts of codes per length, n - 10
// symbols. *pNext is the offset after it.
YResult readTable(const std::vector<uint8_t>& data, huffman::DecodingTable* pTable, size_t* pNext)
{
    if (data.empty() || data[0] < longestCode) return damaged();
    const size_t symbolCount = data[0] - size_t{longestCode};
    if (data.size() < 1 + longestCode + symbolCount) return damaged();
    const uint8_t* counts = &data[1];
    if (!huffman::buildDecodingTable(counts, longestCode, counts + longestCode, symbolCount, pTable)) return damaged();
    *pNext = 1 + longestCode + symbolCount;
    return Y_OK;
}

bool isPredictor(int predictor) { return predictor >= 1 && predictor <= 7; }

// The prediction from the pixel's neighbours with predictors 1 to 7, the neighbours
// halved before they are combined.
int predictFromNeighbours(int predictor, int left, int above, int upperLeft)
{
    switch (predictor) {
    case 1: return left;
    case 2: return above;
    case 3: return upperLeft;
    case 4: return left + above - upperLeft;
    case 5: return left + (above >> 1) - (upperLeft >> 1);
    case 6: return (left >> 1) + above - (upperLeft >> 1);
    default: return (left + above) / 2;
    }
}

} // namespace

YResult decompress(const std::vector<uint8_t>& data, YUInt32 width, YUInt32 height, YByte* pixels, YUInt32 stride)
{
    huffman::DecodingTable table;
    size_t next = 0;
    Y_RETURN_IF_FAILED(readTable(data, &table, &next));
    if (next >= data.size()) return damaged();
    const int predictor = data[next];
    BitReader bits(data.data() + next + 1, data.size() - next - 1);
    for (YUInt32 y = 0; y < height; ++y) {
        YByte* row = pixels + size_t{y} * stride;
        const YByte* above = y == 0 ? nullptr : row - stride;
        for (YUInt32 x = 0; x < width; ++x) {
            const int category = huffman::decodeSymbol(table, [&bits] { return bits.bit(); });
            if (category < 0 || category > largestCategory || bits.ranOut) return damaged();
            const int32_t difference = category == 0 ? 0 : huffman::extendDifference(bits.bits(category), category);
            if (bits.ranOut) return damaged();
            int predicted = 0;
            if (y == 0) {
                predicted = x == 0 ? 128 : row[x - 1]; // 2^(depth - 1) for depth 8
            } else if (x == 0) {
                predicted = above[0];
            } else {
                if (!isPredictor(predictor)) return raise(Y_ERROR_ARGUMENT);
                predicted = predictFromNeighbours(predictor, row[x - 1], above[x], above[x - 1]);
            }
            row[x] = static_cast<YByte>(predicted + difference);
        }
    }
    return Y_OK;
}

} // namespace y::images::ihead
