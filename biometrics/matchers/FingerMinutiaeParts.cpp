#include "biometrics/matchers/FingerMinutiaeParts.h"

#include <algorithm>

namespace y::matchers {

namespace {

// Whether the point (m, o) lies within radius of the grid point (px, py).
bool withinPart(int64_t m, int64_t o, int64_t px, int64_t py, int64_t radius)
{
    const int64_t dx = m - radius * px;
    const int64_t dy = o - radius * py;
    return dx * dx + dy * dy <= radius * radius;
}

} // namespace

YResult MinutiaeParts::build(const YFingerMinutia* minutiae, YInt32 count, YInt32 radius)
{
    partCount_ = 0;
    if (count <= 0 || radius <= 0) return Y_OK;
    // A minutia belongs to at most the four grid points around it.
    constexpr int64_t partsPerMinutia = 4;
    Y_RETURN_IF_FAILED(entries_.reserve(partsPerMinutia * count));
    Y_RETURN_IF_FAILED(members_.reserve(partsPerMinutia * count));
    Y_RETURN_IF_FAILED(parts_.reserve(partsPerMinutia * count));
    YInt32 minX = minutiae[0].x, maxX = minX, minY = minutiae[0].y;
    for (YInt32 k = 1; k < count; ++k) {
        minX = std::min<YInt32>(minX, minutiae[k].x);
        maxX = std::max<YInt32>(maxX, minutiae[k].x);
        minY = std::min<YInt32>(minY, minutiae[k].y);
    }
    const int64_t r = radius;
    const int64_t partsHorz = (2 * r + maxX - minX + 1) / r;
    YInt32 entryCount = 0;
    for (YInt32 k = 0; k < count; ++k) {
        const int64_t m = minutiae[k].x - minX;
        const int64_t o = minutiae[k].y - minY;
        const int64_t px = m / r;
        const int64_t py = o / r;
        const int64_t corners[4][2] = {{px, py}, {px + 1, py}, {px + 1, py + 1}, {px, py + 1}};
        for (const auto& corner : corners) {
            if (!withinPart(m, o, corner[0], corner[1], r)) continue;
            entries_[entryCount] = {corner[1] * partsHorz + corner[0], entryCount, k};
            ++entryCount;
        }
    }
    std::sort(entries_.data(), entries_.data() + entryCount);
    for (YInt32 e = 0; e < entryCount; ++e) {
        if (partCount_ == 0 || parts_[partCount_ - 1].index != entries_[e].part) {
            parts_[partCount_] = {entries_[e].part, e, 0};
            ++partCount_;
        }
        ++parts_[partCount_ - 1].count;
        members_[e] = entries_[e].minutia;
    }
    return Y_OK;
}

} // namespace y::matchers
