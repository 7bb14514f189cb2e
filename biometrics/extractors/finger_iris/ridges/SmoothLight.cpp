#include "biometrics/extractors/finger_iris/ridges/SmoothLight.h"

#include <cstdint>

namespace y::ridges {

namespace {

YByte interiorMean(const YByte* const* p, int64_t x, int64_t y)
{
    const YByte* above = p[y - 1];
    const YByte* row = p[y];
    const YByte* below = p[y + 1];
    const YInt32 diagonals = above[x - 1] + above[x + 1] + below[x - 1] + below[x + 1];
    const YInt32 sides = above[x] + below[x] + row[x - 1] + row[x + 1];
    return YByte((5 * diagonals + 7 * sides + 72 * row[x]) / 120);
}

YByte edgeMean(YInt32 w, YInt32 h, const YByte* const* p, int64_t x, int64_t y)
{
    YInt32 sum = 4 * p[y][x];
    YInt32 weight = 4;
    for (int64_t ny = y - 1; ny <= y + 1; ++ny)
        for (int64_t nx = x - 1; nx <= x + 1; ++nx) {
            if (ny < 0 || ny >= h || nx < 0 || nx >= w || (nx == x && ny == y)) continue;
            sum += p[ny][nx];
            ++weight;
        }
    return YByte(sum / weight);
}

} // namespace

void SmoothLight(YInt32 w, YInt32 h, const YByte* const* source, RowArray destination)
{
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) {
            const bool onEdge = x == 0 || y == 0 || x == int64_t{w} - 1 || y == int64_t{h} - 1;
            destination[y][x] = onEdge ? edgeMean(w, h, source, x, y) : interiorMean(source, x, y);
        }
}

} // namespace y::ridges
