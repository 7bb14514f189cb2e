// Seeded synthetic finger and palm records for the tests: minutia sets, singular
// points and block-orientation grids made by code, the same for a seed on every
// platform. Fingers lie in a 500 x 500 image at 500 ppi; palms use the full
// coordinate range 0-16383.
#pragma once

#include "biometrics/templates/FingerRecordInternal.h"
#include "biometrics/templates/YFingerRecord.h"
#include "support/synthetic_random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

// Field-wise comparison and printing of the element records, for EXPECT_EQ (they live
// in the global namespace, like the records).
inline bool operator==(const YFingerMinutia& a, const YFingerMinutia& b)
{
    return a.x == b.x && a.y == b.y && a.type == b.type && a.angle == b.angle && a.quality == b.quality &&
           a.curvature == b.curvature && a.g == b.g;
}

inline bool operator==(const YFingerMinutiaNeighbor& a, const YFingerMinutiaNeighbor& b)
{
    return a.index == b.index && a.ridgeCount == b.ridgeCount;
}

inline bool operator==(const YFingerCore& a, const YFingerCore& b)
{
    return a.x == b.x && a.y == b.y && a.angle == b.angle;
}

inline bool operator==(const YFingerDelta& a, const YFingerDelta& b)
{
    return a.x == b.x && a.y == b.y && a.angle1 == b.angle1 && a.angle2 == b.angle2 && a.angle3 == b.angle3;
}

inline bool operator==(const YFingerDoubleCore& a, const YFingerDoubleCore& b) { return a.x == b.x && a.y == b.y; }

inline void PrintTo(const YFingerMinutia& m, std::ostream* os)
{
    *os << "{x " << m.x << ", y " << m.y << ", type " << m.type << ", angle " << int{m.angle} << ", quality "
        << int{m.quality} << ", curvature " << int{m.curvature} << ", g " << int{m.g} << "}";
}

inline void PrintTo(const YFingerMinutiaNeighbor& n, std::ostream* os)
{
    *os << "{index " << n.index << ", ridgeCount " << int{n.ridgeCount} << "}";
}

namespace ytest {

constexpr YUInt16 fingerImageSize = 500;
constexpr YUInt16 palmImageSize = 16384;
constexpr YUInt16 syntheticResolution = 500;
constexpr YInt32 allMinutiaFields = yfmfQuality | yfmfCurvature | yfmfG;

inline int maxCoordinate(bool palm) { return palm ? YFINGERR_MAX_PALM_COORDINATE : fingerImageSize - 1; }

// count minutiae at distinct places, with every optional field set to a present
// value (quality 1-100, curvature and G 0-254); types 1 and 2, now and then 0 or 3.
inline std::vector<YFingerMinutia> syntheticMinutiae(uint64_t seed, int count, bool palm)
{
    SyntheticRandom random(seed);
    std::set<std::pair<int, int>> places;
    std::vector<YFingerMinutia> minutiae;
    while (static_cast<int>(minutiae.size()) < count) {
        YFingerMinutia minutia{};
        minutia.x = static_cast<YUInt16>(random.between(0, maxCoordinate(palm)));
        minutia.y = static_cast<YUInt16>(random.between(0, maxCoordinate(palm)));
        if (!places.insert({minutia.x, minutia.y}).second) continue;
        minutia.type = random.chance(90) ? static_cast<YInt32>(random.between(1, 2))
                                         : static_cast<YInt32>(random.between(0, 1) * 3);
        minutia.angle = static_cast<YByte>(random.between(0, 255));
        minutia.quality = static_cast<YByte>(random.between(1, 100));
        minutia.curvature = static_cast<YByte>(random.between(0, 254));
        minutia.g = static_cast<YByte>(random.between(0, 254));
        minutiae.push_back(minutia);
    }
    return minutiae;
}

// An angle of a singular point: -1 (none) now and then, else 0-255.
inline YInt32 syntheticAngle(SyntheticRandom& random)
{
    return random.chance(20) ? -1 : static_cast<YInt32>(random.between(0, 255));
}

// count points of one singular-point kind at random places; setAngles gives each its
// angles.
template <typename Point, typename SetAngles>
std::vector<Point> syntheticPoints(uint64_t seed, int count, bool palm, SetAngles setAngles)
{
    SyntheticRandom random(seed);
    std::vector<Point> points(static_cast<size_t>(count));
    for (Point& point : points) {
        point.x = static_cast<YUInt16>(random.between(0, maxCoordinate(palm)));
        point.y = static_cast<YUInt16>(random.between(0, maxCoordinate(palm)));
        setAngles(random, point);
    }
    return points;
}

inline std::vector<YFingerCore> syntheticCores(uint64_t seed, int count, bool palm)
{
    return syntheticPoints<YFingerCore>(seed, count, palm, [](SyntheticRandom& random, YFingerCore& core) {
        core.angle = syntheticAngle(random);
    });
}

inline std::vector<YFingerDelta> syntheticDeltas(uint64_t seed, int count, bool palm)
{
    return syntheticPoints<YFingerDelta>(seed, count, palm, [](SyntheticRandom& random, YFingerDelta& delta) {
        delta.angle1 = syntheticAngle(random);
        delta.angle2 = syntheticAngle(random);
        delta.angle3 = syntheticAngle(random);
    });
}

inline std::vector<YFingerDoubleCore> syntheticDoubleCores(uint64_t seed, int count, bool palm)
{
    return syntheticPoints<YFingerDoubleCore>(seed, count, palm, [](SyntheticRandom&, YFingerDoubleCore&) {});
}

struct FingerRecordFree {
    void operator()(YObject* hRecord) const { YObjectFree(hRecord); }
};
using FingerRecordHolder = std::unique_ptr<YObject, FingerRecordFree>;

// An empty record of the synthetic image size; minutia format and ridge-counts type 0.
inline FingerRecordHolder newSyntheticRecord(bool palm, YTemplateFlags flags = 0)
{
    const YUInt16 size = palm ? palmImageSize : fingerImageSize;
    HYFingerRecord hRecord = nullptr;
    EXPECT_EQ(YFingerRecordCreateEx(palm ? Y_TRUE : Y_FALSE, size, size, syntheticResolution, syntheticResolution,
                                    flags, &hRecord),
              0);
    return FingerRecordHolder(hRecord);
}

inline YFingerRecord& fingerRecordFields(const FingerRecordHolder& record)
{
    return *reinterpret_cast<YFingerRecord*>(record.get());
}

inline HYFingerSubRecord subRecordHandle(const FingerRecordHolder& record, int index)
{
    return &fingerRecordFields(record).subRecords[index].base;
}

inline void addMinutiae(HYFingerSubRecord hSubRecord, const std::vector<YFingerMinutia>& minutiae)
{
    for (const YFingerMinutia& minutia : minutiae) ASSERT_EQ(YFingerSubRecordAddMinutia(hSubRecord, &minutia), 0);
}

// What a full synthetic record holds.
struct SyntheticContents {
    int minutiaCount = 40;  // in every present sub-record
    YInt32 subRecordFlags = 31;
    int coreCount = 2;
    int deltaCount = 3;
    int doubleCoreCount = 1;
    YInt32 gridWidth = 0;   // blocks; 0: no block orientations
    YInt32 gridHeight = 0;
};

// Fills an empty record: minutia format with every field, CBEFF product type 0x0100
// (which allows all six sub-records), the present sub-records with their own minutia
// sets and qualities, singular points and a grid of block orientations.
inline void fillSyntheticRecord(const FingerRecordHolder& record, uint64_t seed, const SyntheticContents& contents)
{
    YFingerRecord& fields = fingerRecordFields(record);
    const bool palm = fields.impressionType >= YFINGERR_MIN_PALM_IMPRESSION_TYPE;
    ASSERT_EQ(YFingerRecordSetMinutiaFormat(record.get(), allMinutiaFields), 0);
    ASSERT_EQ(YFingerRecordSetCbeffProductType(record.get(), 0x0100), 0);
    fields.subRecordFlags = contents.subRecordFlags;
    for (int i = 0; i < YFINGERR_SUB_RECORD_COUNT; ++i) {
        if (!y::templates::subRecordPresent(fields, i)) continue;
        fields.subRecords[i].quality = static_cast<YByte>(10 * i + 5);
        addMinutiae(subRecordHandle(record, i), syntheticMinutiae(seed + 101 * i, contents.minutiaCount, palm));
    }
    for (const YFingerCore& core : syntheticCores(seed + 1, contents.coreCount, palm))
        ASSERT_EQ(YFingerRecordAddCore(record.get(), &core), 0);
    for (const YFingerDelta& delta : syntheticDeltas(seed + 2, contents.deltaCount, palm))
        ASSERT_EQ(YFingerRecordAddDelta(record.get(), &delta), 0);
    for (const YFingerDoubleCore& doubleCore : syntheticDoubleCores(seed + 3, contents.doubleCoreCount, palm))
        ASSERT_EQ(YFingerRecordAddDoubleCore(record.get(), &doubleCore), 0);
    if (contents.gridWidth * contents.gridHeight > 0) {
        const auto bytes = static_cast<YUInt32>(contents.gridWidth * contents.gridHeight);
        ASSERT_EQ(y::templates::reserveBlockOrientations(fields, bytes), 0);
        SyntheticRandom random(seed + 4);
        for (YUInt32 i = 0; i < bytes; ++i)
            fields.blockOrientations[i] =
                random.chance(10) ? YFINGERR_NO_BLOCK_ORIENTATION : static_cast<YByte>(random.between(0, 119));
        fields.boWidth = contents.gridWidth;
        fields.boHeight = contents.gridHeight;
    }
}

inline std::vector<YFingerMinutia> minutiaeOf(HYFingerSubRecord hSubRecord)
{
    YInt32 count = 0;
    EXPECT_EQ(YFingerSubRecordGetMinutiaCount(hSubRecord, &count), 0);
    std::vector<YFingerMinutia> minutiae(static_cast<size_t>(count));
    if (count > 0) {
        EXPECT_EQ(YFingerSubRecordGetMinutiae(hSubRecord, minutiae.data()), 0);
    }
    return minutiae;
}

} // namespace ytest
