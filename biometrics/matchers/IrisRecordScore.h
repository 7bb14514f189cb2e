// The iris record score: a power law over the agreement measure of the rotation
// search, as a non-negative integer.
//
// Internal to the matchers library.
#pragma once

#include "core/YTypes.h"

namespace y::matchers {

// The estimate e of a fine measure f and of a coarse measure d. The power is taken in
// double precision and kept in single precision before it is scaled; e is single
// precision. The arithmetic is plain IEEE without fused multiply-add (the build passes
// -ffp-contract=off), so every build scores alike.
YSingle fineEstimate(YUInt32 fineMeasure);
YSingle coarseEstimate(YUInt32 coarseMeasure);

// The estimate of one comparison: a coarse measure of at most coarseThreshold maps by
// the coarse law and the fine search is skipped; above it the fine law maps the
// measure that fineMeasure() finds.
template <typename FineMeasure>
YSingle comparisonEstimate(YUInt32 coarseMeasure, YInt32 coarseThreshold, FineMeasure fineMeasure)
{
    if (static_cast<YInt64>(coarseMeasure) <= coarseThreshold) return coarseEstimate(coarseMeasure);
    return fineEstimate(fineMeasure());
}

// The score of an estimate: e rounded half away from zero, or with normalisation off
// 2.5 e + 550 rounded so. The laws go below zero for weak agreements (e < 0, or below
// -220 without normalisation); a score is never negative, so those score 0.
YInt32 scoreOfEstimate(YSingle estimate, bool useNormalization);

} // namespace y::matchers
