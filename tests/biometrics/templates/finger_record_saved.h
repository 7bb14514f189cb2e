// Saved finger records for the tests: version-2 records built byte by byte,
// independently of the library's writer (which writes 2.3 only), and the record
// functions over saved bytes wrapped for the tests.
#pragma once

#include "biometrics/templates/YFingerRecord.h"
#include "finger_record_v1.h"
#include "synthetic_minutiae.h"

#include <algorithm>
#include <array>
#include <vector>

namespace ytest {

// A minutia as version 2 stores it; -1 leaves an optional field out (the format
// decides which are written).
struct V2Minutia {
    int x;
    int y;
    int angle;
    int type;
    int quality = 50;
    int curvature = 60;
    int g = 70;
};

struct V2SubRecord {
    int quality = 200; // stored from 2.2 on
    std::vector<V2Minutia> minutiae;
    Bytes ridgeCounts;
};

// One singular-point list: count byte (low nibble), item size, items.
struct V2PointList {
    int count = 0;
    int itemSize;
    Bytes items;
};

struct V2Layout {
    YByte version = 0x23;
    int headerSize = -1; // -1: 19 for 2.0, 22 from 2.1 on
    int width = 500;
    int height = 500;
    int horzResolution = 500;
    int vertResolution = 500;
    int position = 3;
    int impressionType = 1;
    int patternClass = 2;
    int quality = 80;
    int g = 9;
    int cbeffProductType = 0x0100; // 2.1 on
    int subRecordFlags = 0;        // 2.1 on
    YByte format = 0;
    int minutiaSize = -1; // -1: 4 and one per format bit
    int ridgeCountsType = 0;
    std::array<V2SubRecord, 6> subRecords;
    V2PointList cores{0, 4, {}};
    V2PointList deltas{0, 7, {}};
    V2PointList doubleCores{0, 4, {}};
    Bytes blockOrientations; // dimension bytes and codes; its length is written before it
    int totalSize = -1;      // -1: the bytes built
};

inline void appendU16(Bytes& bytes, uint32_t value)
{
    bytes.push_back(static_cast<YByte>(value));
    bytes.push_back(static_cast<YByte>(value >> 8));
}

inline uint32_t loadU16Of(const Bytes& bytes, size_t offset)
{
    return static_cast<uint32_t>(bytes[offset] | bytes[offset + 1] << 8);
}

inline uint32_t loadU32Of(const Bytes& bytes, size_t offset)
{
    return loadU16Of(bytes, offset) | loadU16Of(bytes, offset + 2) << 16;
}

inline uint32_t v2Word(int x, int y, int low10)
{
    return static_cast<uint32_t>(x) << 21 | static_cast<uint32_t>(y) << 10 | static_cast<uint32_t>(low10);
}

inline int formatBits(YByte format) { return (format & 1) + (format >> 1 & 1) + (format >> 2 & 1); }

inline Bytes v2Record(const V2Layout& layout)
{
    const int minor = layout.version & 0x0F;
    const int headerSize = layout.headerSize >= 0 ? layout.headerSize : minor == 0 ? 19 : 22;
    // Room for the fixed fields even in a header too short for them.
    Bytes bytes(static_cast<size_t>(std::max(headerSize, 22)), 0);
    bytes[0] = 'Y';
    bytes[1] = 'F';
    bytes[2] = 'R';
    bytes[3] = layout.version;
    bytes[6] = static_cast<YByte>(headerSize);
    putU16(bytes, 7, static_cast<uint32_t>(layout.width));
    putU16(bytes, 9, static_cast<uint32_t>(layout.height));
    putU16(bytes, 11, static_cast<uint32_t>(layout.horzResolution));
    putU16(bytes, 13, static_cast<uint32_t>(layout.vertResolution));
    bytes[15] = static_cast<YByte>(layout.position);
    bytes[16] = static_cast<YByte>(layout.impressionType << 4 | layout.patternClass);
    bytes[17] = static_cast<YByte>(layout.quality);
    bytes[18] = static_cast<YByte>(layout.g);
    if (minor >= 1 && headerSize >= 22) {
        putU16(bytes, 19, static_cast<uint32_t>(layout.cbeffProductType));
        bytes[21] = static_cast<YByte>(layout.subRecordFlags);
    }
    bytes.resize(static_cast<size_t>(headerSize));
    bytes.push_back(layout.format);
    const int minutiaSize = layout.minutiaSize >= 0 ? layout.minutiaSize : 4 + formatBits(layout.format);
    const auto appendSubRecord = [&](const V2SubRecord& subRecord, bool main) {
        if (minor >= 2) bytes.push_back(static_cast<YByte>(subRecord.quality));
        bytes.push_back(static_cast<YByte>(subRecord.minutiae.size()));
        if (main) bytes.push_back(static_cast<YByte>(minutiaSize));
        for (const V2Minutia& minutia : subRecord.minutiae) {
            Bytes stored;
            appendU32(stored, v2Word(minutia.x, minutia.y, minutia.type << 8 | minutia.angle));
            if ((layout.format & 1) != 0) stored.push_back(static_cast<YByte>(minutia.quality));
            if ((layout.format & 2) != 0) stored.push_back(static_cast<YByte>(minutia.curvature));
            if ((layout.format & 4) != 0) stored.push_back(static_cast<YByte>(minutia.g));
            stored.resize(static_cast<size_t>(minutiaSize), 0xAB);
            bytes.insert(bytes.end(), stored.begin(), stored.end());
        }
        if (main) bytes.push_back(static_cast<YByte>(layout.ridgeCountsType));
        appendU16(bytes, static_cast<uint32_t>(subRecord.ridgeCounts.size()));
        bytes.insert(bytes.end(), subRecord.ridgeCounts.begin(), subRecord.ridgeCounts.end());
    };
    appendSubRecord(layout.subRecords[0], true);
    for (const V2PointList* list : {&layout.cores, &layout.deltas, &layout.doubleCores}) {
        bytes.push_back(static_cast<YByte>(list->count));
        bytes.push_back(static_cast<YByte>(list->itemSize));
        bytes.insert(bytes.end(), list->items.begin(), list->items.end());
    }
    appendU16(bytes, static_cast<uint32_t>(layout.blockOrientations.size()));
    bytes.insert(bytes.end(), layout.blockOrientations.begin(), layout.blockOrientations.end());
    for (int i = 1; i < 6; ++i)
        if ((layout.subRecordFlags & (1 << (i - 1))) != 0)
            appendSubRecord(layout.subRecords[static_cast<size_t>(i)], false);
    putU16(bytes, 4,
           layout.totalSize >= 0 ? static_cast<uint32_t>(layout.totalSize) : static_cast<uint32_t>(bytes.size()));
    return bytes;
}

// The record functions over saved bytes. The bytes are held in a heap block of
// exactly their size, so that a read past the end is caught by the sanitizer.
inline Bytes savedRecord(const FingerRecordHolder& record, YTemplateFlags flags = 0)
{
    return savedBytes(record.get(), flags, YFingerRecordGetSize, YFingerRecordSaveToMemory);
}

class SavedBuffer {
public:
    explicit SavedBuffer(const Bytes& bytes) : size_(static_cast<YSizeType>(bytes.size())), block_(exactCopy(bytes)) {}
    const YByte* data() const { return block_.get(); }
    YSizeType size() const { return size_; }

private:
    YSizeType size_;
    std::unique_ptr<YByte[]> block_;
};

// Reads a copy of the bytes (not for ytfNoCopy, which would keep pointers into it).
inline YResult readRecord(const Bytes& bytes, YTemplateFlags flags, FingerRecordHolder* pRecord,
                          YFingerRecordReadInfo* pInfo = nullptr)
{
    const SavedBuffer buffer(bytes);
    HYFingerRecord hRecord = nullptr;
    const YResult result = YFingerRecordCreateFromMemory(buffer.data(), buffer.size(), flags, pInfo, &hRecord);
    pRecord->reset(hRecord);
    return result;
}

inline FingerRecordHolder recordFrom(const Bytes& bytes, YTemplateFlags flags = 0)
{
    FingerRecordHolder record;
    EXPECT_EQ(readRecord(bytes, flags, &record), 0);
    return record;
}

inline std::vector<YFingerMinutiaNeighbor> neighborsOf(HYFingerSubRecord hSubRecord, YInt32 minutia)
{
    YInt32 count = 0;
    EXPECT_EQ(YFingerSubRecordGetMinutiaNeighborCount(hSubRecord, minutia, &count), 0);
    std::vector<YFingerMinutiaNeighbor> neighbors(static_cast<size_t>(count));
    if (count > 0) {
        EXPECT_EQ(YFingerSubRecordGetMinutiaNeighbors(hSubRecord, minutia, neighbors.data()), 0);
    }
    return neighbors;
}

} // namespace ytest
