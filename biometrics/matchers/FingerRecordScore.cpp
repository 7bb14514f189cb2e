// Sub-record fusion of a finger record comparison.
#include "biometrics/matchers/FingerRecordScore.h"

#include "core/YCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace y::matchers {

namespace {

constexpr YInt64 scoreMax = INT32_MAX;
// Bits 0 to 4, one for each of sub-records 1 to 5.
constexpr YInt32 allSubRecords = 31;
constexpr int lightSlot = 4;
constexpr int lightInvertedSlot = 5;

YInt32 saturated(YInt64 value) { return static_cast<YInt32>(std::clamp<YInt64>(value, 0, scoreMax)); }

bool holds(const FingerRecordSummary& record, int subRecord)
{
    // Sub-record 0 has no flag bit, so subRecord must be at least 1 here and in uses.
    return (record.subRecordFlags & (1 << (subRecord - 1))) != 0;
}
bool holdsAll(YInt32 flags) { return (flags & allSubRecords) == allSubRecords; }
bool uses(const FingerMatcherParams& params, int subRecord) { return (params.UsedSubRecords & (1 << (subRecord - 1))) != 0; }

YInt32 weightOf(const FingerMatcherParams& params, int slot)
{
    // The order of the list is the slot number, 0 to 5.
    const YInt32 weights[] = {params.SubRecordWeight,
                              params.InvertedSubRecordWeight,
                              params.NotFilteredSubRecordWeight,
                              params.NotFilteredInvertedSubRecordWeight,
                              params.LightSubRecordWeight,
                              params.LightInvertedSubRecordWeight};
    return weights[slot];
}

// The weighted sum and weight total of the sub-records compared so far.
class WeightedScores {
public:
    // Only a reference is kept, so the callable must outlive this object.
    WeightedScores(const CompareSubRecordPair& compare) : compare_(compare) {}

    // Compares and adds; *pScore receives the slot's score.
    YResult add(int probeIndex, int galleryIndex, int slot, YInt32 weight, YInt32* pScore = nullptr)
    {
        YInt32 score = 0;
        Y_RETURN_IF_FAILED(compare_(probeIndex, galleryIndex, slot, &score));
        // Score and weight are widened before multiplying, and the total is capped after each
        // addition, so the next product still fits in 64 bits.
        sum_ = std::min(sum_ + YInt64{score} * weight, scoreMax);
        total_ = std::min(total_ + weight, scoreMax);
        if (pScore != nullptr) *pScore = score;
        return Y_OK;
    }
    YInt64 sum() const { return sum_; }
    YInt64 total() const { return total_; }
    // Replaces the sum but leaves the weight total, so a factor applied to the sum carries through
    // to the mean.
    void setSum(YInt64 sum) { sum_ = std::min(sum, scoreMax); }

private:
    const CompareSubRecordPair& compare_;
    YInt64 sum_ = 0;
    YInt64 total_ = 0;
};

bool bothLight(const FingerRecordSummary& p, const FingerRecordSummary& g)
{
    return p.kind == FingerRecordKind::light && g.kind == FingerRecordKind::light;
}
bool normalAgainstLight(const FingerRecordSummary& p, const FingerRecordSummary& g)
{
    return p.kind == FingerRecordKind::normal && g.kind == FingerRecordKind::light && holds(p, lightSlot);
}
bool lightAgainstNormal(const FingerRecordSummary& p, const FingerRecordSummary& g)
{
    return p.kind == FingerRecordKind::light && g.kind == FingerRecordKind::normal && holds(g, lightSlot);
}

// Picks one of four pairings by record kind. In each, the main comparison runs first, because its
// score decides whether the others are worth running.
YResult compareForKinds(const FingerMatcherParams& params, const SubRecordScoreWindow& window,
                        const FingerRecordSummary& p, const FingerRecordSummary& g, WeightedScores& scores)
{
    // Judged against the window only when UseSubRecord is exactly 1; if the main comparison is
    // switched off, the remaining 0 settles nothing.
    YInt32 mainScore = 0;
    // With the main comparison done, a score outside the window settles the record.
    const auto mainSettles = [&] { return params.UseSubRecord == 1 && !window.contains(mainScore); };

    if (bothLight(p, g)) {
        if (params.UseSubRecord) Y_RETURN_IF_FAILED(scores.add(0, 0, 0, params.SubRecordWeight, &mainScore));
        if (!mainSettles() && uses(params, 1) && holds(p, 1) && holds(g, 1))
            Y_RETURN_IF_FAILED(scores.add(1, 1, 1, params.InvertedSubRecordWeight));
        return Y_OK;
    }
    if (normalAgainstLight(p, g)) {
        // The normal probe's sub-record 4 stands in for the main one against the light gallery's
        // sub-record 0. The bit for sub-record 4 in UsedSubRecords, not UseSubRecord, switches it
        // on, so the window test is written out here.
        const bool lightCompared = uses(params, lightSlot);
        if (lightCompared) Y_RETURN_IF_FAILED(scores.add(lightSlot, 0, lightSlot, params.SubRecordWeight, &mainScore));
        if (!(lightCompared && !window.contains(mainScore)) && uses(params, lightInvertedSlot) &&
            holds(p, lightInvertedSlot) && holds(g, 1))
            Y_RETURN_IF_FAILED(scores.add(lightInvertedSlot, 1, lightInvertedSlot, params.InvertedSubRecordWeight));
        return Y_OK;
    }
    if (lightAgainstNormal(p, g)) {
        // The mirrored case: the light probe's main sub-record meets the gallery's sub-record 4,
        // and the result goes to slot 0, as slots follow the probe index.
        if (params.UseSubRecord) Y_RETURN_IF_FAILED(scores.add(0, lightSlot, 0, params.SubRecordWeight, &mainScore));
        if (!mainSettles() && uses(params, 1) && holds(p, 1) && holds(g, lightInvertedSlot))
            Y_RETURN_IF_FAILED(scores.add(1, lightInvertedSlot, 1, params.InvertedSubRecordWeight));
        return Y_OK;
    }
    // Also reached by a normal and a light record when the normal one lacks sub-record 4; equal
    // indices are then compared.
    if (params.UseSubRecord) Y_RETURN_IF_FAILED(scores.add(0, 0, 0, params.SubRecordWeight, &mainScore));
    if (mainSettles()) return Y_OK;
    // A sub-record counts only when it is enabled and present on both sides; a missing one adds
    // neither score nor weight, so it does not lower the mean.
    for (int k = 1; k < 6; ++k)
        if (uses(params, k) && holds(p, k) && holds(g, k)) Y_RETURN_IF_FAILED(scores.add(k, k, k, weightOf(params, k)));
    return Y_OK;
}

YInt64 qualityWeighted(const FingerMatcherParams& params, const FingerRecordSummary& p,
                       const FingerRecordSummary& g, YInt64 sum)
{
    // The floor of 51 keeps the divisor above zero and limits the ratio 255 / sqrt(qp * qg) to 5.
    const double qp = std::max<int>(p.quality, 51);
    const double qg = std::max<int>(g.quality, 51);
    // Two qualities of 255 give a factor of 1. Two at the floor give 1 + QualityK / 1000, so with
    // QualityK = 1000 a sum of 900 becomes 1800.
    const double factor = 1 + 0.25 * (255 / std::sqrt(qp * qg) - 1) * params.QualityK / 1000;
    const double weighted = std::trunc(factor * static_cast<double>(sum) + 0.5);
    // Compared as a double before the cast, since a value too large for the integer type could not
    // be converted.
    return weighted >= static_cast<double>(scoreMax) ? scoreMax : static_cast<YInt64>(weighted);
}

// The large constant applies when the main comparison is on and the sub-records required for the
// kinds are enabled and present; otherwise the small one. It looks at flags only, so a comparison
// cut short by the window does not change the choice.
YInt32 normalisationK(const FingerMatcherParams& params, const FingerRecordSummary& p, const FingerRecordSummary& g)
{
    const bool main = params.UseSubRecord == 1;
    if (bothLight(p, g))
        return main && uses(params, 1) && holds(p, 1) && holds(g, 1) ? params.LightLargeK : params.LightSmallK;
    if (normalAgainstLight(p, g))
        return main && holdsAll(params.UsedSubRecords) && holdsAll(p.subRecordFlags) && holds(g, 1)
                   ? params.LightLargeK
                   : params.LightSmallK;
    if (lightAgainstNormal(p, g))
        return main && uses(params, 1) && holds(p, 1) && holdsAll(g.subRecordFlags) ? params.LightLargeK
                                                                                     : params.LightSmallK;
    if (p.kind == FingerRecordKind::normal && g.kind == FingerRecordKind::normal)
        return main && holdsAll(params.UsedSubRecords) && holdsAll(p.subRecordFlags) && holdsAll(g.subRecordFlags)
                   ? params.LargeK
                   : params.SmallK;
    return params.SmallK;
}

} // namespace

FingerRecordKind fingerRecordKindOf(YUInt16 cbeffProductType)
{
    // Only the high byte counts: 0x0201 is light whatever its low byte.
    switch (cbeffProductType >> 8) {
    case 1: return FingerRecordKind::normal;
    case 2: return FingerRecordKind::light;
    default: return FingerRecordKind::other;
    }
}

SubRecordScoreWindow subRecordScoreWindow(const FingerMatcherParams& params)
{
    if (params.NormalizeScore) return {params.SubRecordUseMinScore, params.SubRecordUseMaxScore};
    // Without normalisation the window is given in normalised units: bring it back by
    // K. A K of 0 (or a negative result) leaves the window at the int32 maximum.
    const auto unnormalised = [&](YInt32 bound) -> YInt32 {
        // Avoids a division by zero. Both bounds then sit at the maximum, so practically any main
        // score falls outside the window and settles the record.
        if (params.K == 0) return INT32_MAX;
        // Rounds bound * 1000 / K to the nearest integer: a bound of 40 with K = 500 becomes 80500
        // / 1000 = 80.
        const YInt64 value = (YInt64{bound} * 2000 + params.K) / (YInt64{2} * params.K);
        return value < 0 ? INT32_MAX : saturated(value);
    };
    return {unnormalised(params.SubRecordUseMinScore), unnormalised(params.SubRecordUseMaxScore)};
}

// The order matters: the quality factor acts on the weighted sum before the mean is rounded, and
// the threshold sees the normalised score. When a comparison fails, *pScore is not written.
YResult fingerRecordScore(const FingerMatcherParams& params, YInt32 matchingThreshold,
                          const FingerRecordSummary& probe, const FingerRecordSummary& gallery,
                          const CompareSubRecordPair& compare, YInt32* pScore)
{
    WeightedScores scores(compare);
    Y_RETURN_IF_FAILED(compareForKinds(params, subRecordScoreWindow(params), probe, gallery, scores));
    if (params.UseQuality == 1) scores.setSum(qualityWeighted(params, probe, gallery, scores.sum()));
    YInt64 score = 0;
    // With no weight collected the score stays 0. Otherwise this is the rounded mean: scores 100
    // and 50 with weights 3 and 1 give (4 + 700) / 8 = 88.
    if (scores.total() != 0) score = (scores.total() + 2 * scores.sum()) / (2 * scores.total());
    if (params.NormalizeScore == 1) score = (YInt64{normalisationK(params, probe, gallery)} * score + 500) / 1000;
    // Brought into the int32 range before the threshold, which a score equal to it passes.
    score = saturated(score);
    *pScore = score < matchingThreshold ? 0 : static_cast<YInt32>(score);
    return Y_OK;
}

} // namespace y::matchers
