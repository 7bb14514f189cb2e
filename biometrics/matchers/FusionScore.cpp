// The fusion matcher's weights and score arithmetic.
#include "biometrics/matchers/FusionScore.h"

#include <algorithm>
#include <cstdint>

namespace y::matchers {

namespace {

constexpr YInt32 maxTableCount = 10;
// Indexed by the finger record count, 0 to 10.
constexpr YInt32 oneWithFingers[] = {1000, 1430, 1370, 1320, 1320, 1260, 1260, 1260, 1260, 1250, 1250};
constexpr YInt32 facesWithIrises[] = {1520, 1900, 1800, 1740, 1740, 1680, 1680, 1680, 1680, 1650, 1650};

YInt32 saturated(YInt64 value) { return static_cast<YInt32>(std::clamp<YInt64>(value, INT32_MIN, INT32_MAX)); }

} // namespace

YInt32 fusionWeight(YInt32 modalityCount, bool hasFaces, bool hasIrises, YInt32 fingerRecordCount)
{
    if (modalityCount <= 1) return 1000;
    const YInt32 k = std::clamp(fingerRecordCount, 0, maxTableCount);
    return hasFaces && hasIrises ? facesWithIrises[k] : oneWithFingers[k];
}

YInt32 faceScore(YDouble similarity, YDouble b, YInt32 k)
{
    const YDouble scaled = std::max(0.0, (similarity - b) * k) + 0.5;
    // A FacesK large enough to leave the int32 range gives the largest score.
    if (!(scaled < 2147483647.0)) return INT32_MAX;
    return static_cast<YInt32>(scaled);
}

YInt32 fusedScore(YInt32 weight, YInt64 sum, YInt32 modalityCount)
{
    if (modalityCount == 0) return saturated(sum);
    const YInt64 m = modalityCount;
    // The sum is at most four int32 scores and W at most 1900: far inside 64 bits.
    return saturated((2 * (weight * sum + 500 * m)) / (2000 * m));
}

} // namespace y::matchers
