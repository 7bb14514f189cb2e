// Reading neighbour lists back from a finger record, and a brute-force reference of
// the geometric search to hold them against, computed here from the rule rather than
// from the library's table.
#pragma once

#include "finger_record_saved.h"
#include "synthetic_minutiae.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace ytest {

using NeighborList = std::vector<YFingerMinutiaNeighbor>;

inline std::vector<NeighborList> allNeighborsOf(HYFingerSubRecord hSubRecord)
{
    YInt32 count = 0;
    EXPECT_EQ(YFingerSubRecordGetMinutiaCount(hSubRecord, &count), 0);
    std::vector<NeighborList> lists;
    for (YInt32 i = 0; i < count; ++i) lists.push_back(neighborsOf(hSubRecord, i));
    return lists;
}

// The stored list, index words as the record keeps them (packed in a reusable record).
inline const YFingerMinutiaNeighbors& storedList(const FingerRecordHolder& record, int subRecord, YInt32 minutia)
{
    return Y_LIST_ITEMS(fingerRecordFields(record).subRecords[subRecord].MinutiaeNeighbors,
                        YFingerMinutiaNeighbors)[minutia];
}

struct ReferenceStep {
    int distance; // 255: too far
    int direction;
};

// Distance and direction of the step from a to b by the rule: the rounded length
// (too far from 255 on, or with a difference of 255 or more), and the rounded angle
// in 256ths of a turn.
inline ReferenceStep referenceStep(const YFingerMinutia& a, const YFingerMinutia& b)
{
    const int dx = b.x - a.x, dy = b.y - a.y;
    if (std::abs(dx) >= 255 || std::abs(dy) >= 255) return {255, 0};
    const long distance = std::lround(std::sqrt(double(dx) * dx + double(dy) * dy));
    if (distance >= 255) return {255, 0};
    const long direction = std::lround(std::atan2(double(dy), double(dx)) * 128 / std::numbers::pi);
    return {static_cast<int>(distance), static_cast<int>(direction & 0xFF)};
}

// For every minutia and every one of sectors sectors, the nearest other minutia in
// it (the first in index order on equal distances), or -1. Minutiae at one place have
// no direction and are not expected here.
inline std::vector<std::vector<YInt32>> referenceSectorNeighbors(const std::vector<YFingerMinutia>& minutiae,
                                                                 int sectors)
{
    std::vector<std::vector<YInt32>> result(minutiae.size(), std::vector<YInt32>(static_cast<size_t>(sectors), -1));
    for (size_t a = 0; a < minutiae.size(); ++a) {
        std::vector<int> best(static_cast<size_t>(sectors), 255);
        for (size_t b = 0; b < minutiae.size(); ++b) {
            if (b == a) continue;
            const ReferenceStep step = referenceStep(minutiae[a], minutiae[b]);
            if (step.distance == 255) continue;
            const auto sector = static_cast<size_t>(((step.direction - minutiae[a].angle) & 0xFF) / (256 / sectors));
            if (step.distance < best[sector]) {
                best[sector] = step.distance;
                result[a][sector] = static_cast<YInt32>(b);
            }
        }
    }
    return result;
}

} // namespace ytest
