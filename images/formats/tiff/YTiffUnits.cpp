// Decoding a page's strips or tiles into its image: each unit read once, bit-reversed for
// fill order 2, decompressed into one zero-filled buffer of its decoded size, then row
// by row byte-swapped, un-predicted and copied into the image at the unit's place.
#include "core/YCheck.h"
#include "core/YCore.h"
#include "images/formats/tiff/YTiffInternal.h"

#include <algorithm>
#include <cstring>

namespace y::images::tiff {
namespace {

constexpr YInt32 compressionNone = 1;
constexpr YInt32 compressionLzw = 5;
constexpr YInt32 formatFloat = 3;

// How the samples of one row are stored, the same for every unit of a page.
struct RowCoding {
    YUInt32 bits = 0;          // per sample
    YUInt32 samples = 0;       // per pixel of one unit: 1 for a plane of a planar image
    bool swapBytes = false;    // integer samples of 16 bits or more in a big-endian file
    bool swapFloats = false;   // floating-point samples without predictor 3 in a big-endian file
    bool horizontal = false;   // predictor 2
    bool floatingPoint = false; // predictor 3
};

// One unit as the decoder sees it: its stored bytes and its place in the image.
struct Unit {
    YUInt32 offset = 0;
    YUInt32 byteCount = 0;
    YUInt32 width = 0;   // unit width (the tile width, or the image width for strips)
    YUInt32 rows = 0;    // rows stored (the strip's own rows, or the tile length)
    YUInt32 column = 0;  // image position of its top-left pixel
    YUInt32 row = 0;
    YUInt32 clippedWidth = 0;
    YUInt32 clippedRows = 0;
    YUInt32 plane = 0;
};

uint64_t rowBytesOf(uint64_t bits, uint64_t samples, uint64_t width) { return (bits * samples * width + 7) / 8; }

void reverseBytes(uint8_t* row, size_t count, YUInt32 size)
{
    for (size_t i = 0; i < count; ++i) std::reverse(row + i * size, row + (i + 1) * size);
}

template <typename T>
void accumulate(uint8_t* row, size_t pixels, YUInt32 samples)
{
    for (size_t i = samples; i < pixels * samples; ++i) {
        T value, previous;
        std::memcpy(&value, row + i * sizeof(T), sizeof(T));
        std::memcpy(&previous, row + (i - samples) * sizeof(T), sizeof(T));
        value = static_cast<T>(value + previous);
        std::memcpy(row + i * sizeof(T), &value, sizeof(T));
    }
}

void undoHorizontal(uint8_t* row, size_t pixels, const RowCoding& c)
{
    switch (c.bits) {
    case 8: accumulate<uint8_t>(row, pixels, c.samples); break;
    case 16: accumulate<uint16_t>(row, pixels, c.samples); break;
    case 32: accumulate<uint32_t>(row, pixels, c.samples); break;
    default: accumulate<uint64_t>(row, pixels, c.samples); break;
    }
}

// Predictor 3 over a row of unitWidth pixels: the byte differencing spans the whole
// stored row; the values (byte planes, most significant first) are then rebuilt for
// the clipped part only.
void undoFloatingPoint(uint8_t* row, const Unit& unit, const RowCoding& c, uint8_t* target)
{
    const size_t bytesPerValue = c.bits / 8;
    const size_t values = size_t{unit.width} * c.samples;
    const size_t rowBytes = values * bytesPerValue;
    for (size_t i = c.samples; i < rowBytes; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - c.samples]);
    const size_t clippedValues = size_t{unit.clippedWidth} * c.samples;
    for (size_t v = 0; v < clippedValues; ++v) {
        uint8_t bigEndian[8];
        for (size_t b = 0; b < bytesPerValue; ++b) bigEndian[b] = row[b * values + v];
        for (size_t b = 0; b < bytesPerValue; ++b) target[v * bytesPerValue + b] = bigEndian[bytesPerValue - 1 - b];
    }
}

void storeRow(uint8_t* row, const Unit& unit, const RowCoding& c, const YImage& image, YUInt32 y)
{
    YByte* target = rowOf(image, unit.plane, unit.row + y) + uint64_t{c.bits} * c.samples * unit.column / 8;
    if (c.floatingPoint) {
        undoFloatingPoint(row, unit, c, target);
        return;
    }
    const size_t values = size_t{unit.clippedWidth} * c.samples;
    if (c.swapBytes || c.swapFloats) reverseBytes(row, values, c.bits / 8);
    if (c.horizontal) undoHorizontal(row, unit.clippedWidth, c);
    std::memcpy(target, row, rowBytesOf(c.bits, c.samples, unit.clippedWidth));
}

// The unit's stored bytes; -15 when the stream ends before them.
YResult readStored(HYBinaryReader reader, YInt64 position, YUInt32 count, std::vector<uint8_t>* pBytes)
{
    HYStream stream = nullptr;
    YInt64 length = 0;
    Y_RETURN_IF_FAILED(YBinaryReaderGetStream(reader, &stream));
    Y_RETURN_IF_FAILED(YStreamGetLength(stream, &length));
    if (position + YInt64{count} > length) return raise(Y_ERROR_END_OF_STREAM);
    pBytes->resize(count);
    Y_RETURN_IF_FAILED(YBinaryReaderSetPosition(reader, position));
    return YBinaryReaderReadBytes(reader, pBytes->data(), count);
}

class UnitDecoder {
public:
    UnitDecoder(HYBinaryReader reader, YInt64 start, const Directory& d, const RowCoding& coding, const YImage& image)
        : reader_(reader), start_(start), d_(d), coding_(coding), image_(image)
    {
    }

    YResult decode(const Unit& unit)
    {
        const uint64_t rowBytes = rowBytesOf(coding_.bits, coding_.samples, unit.width);
        const uint64_t decodedSize = rowBytes * unit.rows;
        if (decodedSize > 0xFFFFFFFFull) return raise(Y_ERROR_FORMAT);
        YUInt32 storedSize = unit.byteCount;
        if (d_.compression == compressionNone) {
            if (storedSize == 0) storedSize = static_cast<YUInt32>(decodedSize);
            if (storedSize != decodedSize) return raise(Y_ERROR_FORMAT);
        }
        Y_RETURN_IF_FAILED(readStored(reader_, start_ + unit.offset, storedSize, &stored_));
        if (d_.fillOrder == 2) {
            const YByte* reverse = YGetBitReverseTable();
            for (uint8_t& byte : stored_) byte = reverse[byte];
        }
        uint8_t* rows = stored_.data();
        if (d_.compression != compressionNone) {
            decoded_.assign(decodedSize, 0);
            if (d_.compression == compressionLzw) {
                decodeLzw(stored_.data(), stored_.size(), decoded_.data(), decoded_.size());
            } else {
                decodePackBits(stored_.data(), stored_.size(), decoded_.data(), decoded_.size());
            }
            rows = decoded_.data();
        }
        for (YUInt32 y = 0; y < unit.clippedRows; ++y) {
            storeRow(rows + y * rowBytes, unit, coding_, image_, y);
        }
        return Y_OK;
    }

private:
    HYBinaryReader reader_;
    YInt64 start_;
    const Directory& d_;
    const RowCoding& coding_;
    const YImage& image_;
    std::vector<uint8_t> stored_;
    std::vector<uint8_t> decoded_;
};

RowCoding rowCodingOf(const Directory& d, bool bigEndian, bool planar)
{
    const YTiffSample& s = d.samples[0];
    RowCoding c;
    c.bits = static_cast<YUInt32>(s.bitsPerSample);
    c.samples = planar ? 1 : static_cast<YUInt32>(d.samples.size());
    const bool isFloat = s.sampleFormat == formatFloat;
    c.floatingPoint = isFloat && d.predictor == 3;
    c.swapBytes = bigEndian && !isFloat && c.bits >= 16;
    c.swapFloats = bigEndian && isFloat && !c.floatingPoint;
    c.horizontal = d.predictor == 2;
    return c;
}

} // namespace

YResult decodeUnits(HYBinaryReader reader, YInt64 start, bool bigEndian, const Directory& d, const YImage& image)
{
    const bool planar = d.planarConfiguration == 2 && d.samples.size() > 1;
    const RowCoding coding = rowCodingOf(d, bigEndian, planar);
    const bool tiles = d.layout == Layout::tiles;
    const YUInt32 unitWidth = tiles ? d.tileWidth : d.width;
    const YUInt32 unitLength = tiles ? d.tileLength : std::min(d.rowsPerStrip, d.height);
    const YUInt32 across = tiles ? d.tilesAcross : 1;
    const uint64_t down = tiles ? d.tilesDown : (uint64_t{d.height} + unitLength - 1) / unitLength;
    const YUInt32 passes = planar ? static_cast<YUInt32>(d.samples.size()) : 1;
    UnitDecoder decoder(reader, start, d, coding, image);
    size_t index = 0;
    for (YUInt32 plane = 0; plane < passes; ++plane) {
        for (uint64_t gridRow = 0; gridRow < down; ++gridRow) {
            for (YUInt32 gridColumn = 0; gridColumn < across; ++gridColumn, ++index) {
                Unit unit;
                unit.offset = d.offsets[index];
                unit.byteCount = d.byteCounts[index];
                unit.width = unitWidth;
                unit.column = gridColumn * unitWidth;
                unit.row = static_cast<YUInt32>(gridRow * unitLength);
                unit.clippedWidth = std::min(unitWidth, d.width - unit.column);
                unit.clippedRows = std::min(unitLength, d.height - unit.row);
                unit.rows = tiles ? unitLength : unit.clippedRows;
                unit.plane = plane;
                Y_RETURN_IF_FAILED(decoder.decode(unit));
            }
        }
    }
    return Y_OK;
}

} // namespace y::images::tiff
