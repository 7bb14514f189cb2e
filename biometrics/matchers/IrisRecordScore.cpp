#include "biometrics/matchers/IrisRecordScore.h"

#include <algorithm>
#include <cmath>

namespace y::matchers {

namespace {

// The laws' constants: single-precision values held as doubles.
constexpr YDouble fineExponent = 1.289199948310852;
constexpr YDouble fineDivisor = 10000;
constexpr YDouble fineScale = 0.1363999992609024;
constexpr YDouble fineOffset = 13.925399780273438;
constexpr YDouble coarseExponent = 1.3854000568389893;
constexpr YDouble coarseDivisor = 1000;
constexpr YDouble coarseScale = 0.4530999958515167;
constexpr YDouble coarseOffset = 8.43220043182373;

// Without normalisation the estimate is stretched to 2.5 e + 550.
constexpr YDouble stretch = 2.5;
constexpr YDouble stretchOffset = 550;

YSingle estimate(YUInt32 measure, YDouble exponent, YDouble divisor, YDouble scale, YDouble offset)
{
    const auto power = static_cast<YSingle>(std::pow(static_cast<YDouble>(measure), exponent));
    return static_cast<YSingle>(static_cast<YDouble>(power) / divisor * scale - offset);
}

} // namespace

YSingle fineEstimate(YUInt32 fineMeasure)
{
    return estimate(fineMeasure, fineExponent, fineDivisor, fineScale, fineOffset);
}

YSingle coarseEstimate(YUInt32 coarseMeasure)
{
    return estimate(coarseMeasure, coarseExponent, coarseDivisor, coarseScale, coarseOffset);
}

YInt32 scoreOfEstimate(YSingle estimate, bool useNormalization)
{
    const YDouble e = estimate;
    const YDouble score = std::round(useNormalization ? e : stretch * e + stretchOffset);
    // The largest measures keep e within a few tens of thousands.
    return static_cast<YInt32>(std::max(0.0, score));
}

} // namespace y::matchers
