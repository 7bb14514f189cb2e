#include "biometrics/extractors/finger_iris/ridges/RoundedSqrt.h"

#include <array>

namespace y::ridges {

namespace {

// round(sqrt(n)) for n >= 0 in integers: floor s, then s + 1 when n >= s^2 + s + 1
// (sqrt(n) >= s + 1/2 exactly then, since n is whole).
constexpr int64_t roundSqrt(int64_t n)
{
    int64_t s = 0;
    while ((s + 1) * (s + 1) <= n) ++s;
    return n >= s * s + s + 1 ? s + 1 : s;
}

// One band table: entry k holds round(sqrt(k << shift)) capped at 255, for k below count
// (the entries under the band's first k are never read and stay 0).
template <int shift, int count>
constexpr std::array<YByte, count> bandTable(int firstK)
{
    std::array<YByte, count> table{};
    for (int k = firstK; k < count; ++k) {
        const int64_t root = roundSqrt(int64_t{k} << shift);
        table[k] = YByte(root > 255 ? 255 : root);
    }
    return table;
}

constexpr auto below256 = bandTable<0, 256>(0);
constexpr auto below1024 = bandTable<4, 64>(16);
constexpr auto below4096 = bandTable<5, 128>(32);
constexpr auto below16384 = bandTable<6, 256>(64);
constexpr auto below65536 = bandTable<7, 512>(128);

static_assert(below65536[511] == 255, "the last band's top entry is capped");
static_assert(below256[255] == 16 && below1024[63] == 32);

} // namespace

YInt32 SqrtTableValue(int64_t v)
{
    if (v < 0) return 0;
    if (v < 256) return below256[v];
    if (v < 1024) return below1024[v >> 4];
    if (v < 4096) return below4096[v >> 5];
    if (v < 16384) return below16384[v >> 6];
    if (v < 65536) return below65536[v >> 7];
    return 255;
}

YInt32 RoundedSqrt(int64_t v)
{
    if (v < 0) return 0;
    int64_t root = SqrtTableValue(v);
    if ((root + 1) * (root + 1) - v < v - root * root) ++root;
    return YInt32(root > 255 ? 255 : root);
}

YInt32 TableFloorSqrt(int64_t v)
{
    if (v < 0) return 0;
    const int64_t root = SqrtTableValue(v);
    return YInt32(root * root > v ? root - 1 : root);
}

} // namespace y::ridges
