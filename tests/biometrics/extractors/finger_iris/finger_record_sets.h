// Finger records made by hand for the extractor's record functions: one finger's
// minutiae seen at several placements (so that the record matcher pairs them), or
// unrelated fingers.
#pragma once

#include "finger_extractor.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace ytest {

using ObjectHolder = Object;

// Minutiae of a made-up finger: spread over a 300 x 360 area, at least 18 apart, with
// directions and types from the seed.
inline std::vector<YFingerMinutia> MadeUpFinger(uint32_t seed, int count = 40)
{
    uint32_t state = seed * 2654435761u + 12345u;
    const auto next = [&state](uint32_t range) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % range;
    };
    std::vector<YFingerMinutia> minutiae;
    for (int attempts = 0; int(minutiae.size()) < count && attempts < 10000; ++attempts) {
        const int x = 100 + int(next(300)), y = 80 + int(next(360));
        bool crowded = false;
        for (const YFingerMinutia& m : minutiae) crowded = crowded || std::hypot(m.x - x, m.y - y) < 18;
        if (crowded) continue;
        minutiae.push_back({YUInt16(x), YUInt16(y), int(1 + next(2)), YByte(next(256)), 60, 20, 40});
    }
    return minutiae;
}

// The minutiae as a second impression would hold them: turned by degrees about the
// area's centre and shifted.
inline std::vector<YFingerMinutia> Placed(const std::vector<YFingerMinutia>& minutiae, double degrees, int dx, int dy)
{
    const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
    std::vector<YFingerMinutia> out;
    for (YFingerMinutia m : minutiae) {
        const double x = m.x - 250.0, y = m.y - 260.0;
        m.x = YUInt16(std::lround(250 + c * x - s * y + dx));
        m.y = YUInt16(std::lround(260 + s * x + c * y + dy));
        m.angle = YByte((int(m.angle) + int(std::lround(degrees * 256 / 360))) & 0xFF);
        out.push_back(m);
    }
    return out;
}

// A record of the normal extractor (product type 256) with the minutiae in its main
// sub-record and eight-neighbour lists; a palm record when palm.
inline ObjectHolder RecordWith(const std::vector<YFingerMinutia>& minutiae, bool palm = false)
{
    HYFingerRecord hRecord = nullptr;
    EXPECT_EQ(YFingerRecordCreateEx(palm ? Y_TRUE : Y_FALSE, 600, 600, 500, 500, 0, &hRecord), 0);
    ObjectHolder record(hRecord);
    YFingerRecord& r = *y::templates::fingerRecordOf(hRecord);
    r.cbeffProductType = 256;
    r.minutiaFormat = yfmfQuality | yfmfCurvature | yfmfG;
    for (const YFingerMinutia& m : minutiae) EXPECT_EQ(YFingerRecordAddMinutia(hRecord, &m), 0);
    EXPECT_EQ(YFingerRecordSetRidgeCountsType(hRecord, yfrctEightNeighbors), 0);
    return record;
}

// The record's saved bytes: what its caller can see of it.
inline std::vector<YByte> SavedBytes(HYFingerRecord hRecord)
{
    YSizeType size = 0;
    EXPECT_EQ(YFingerRecordGetSize(hRecord, 0, &size), 0);
    std::vector<YByte> bytes(size);
    EXPECT_EQ(YFingerRecordSaveToMemory(hRecord, bytes.data(), size, 0, &size), 0);
    return bytes;
}

} // namespace ytest
