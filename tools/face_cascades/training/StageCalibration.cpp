/*
 * Finds one scale factor per stage, then multiplies that stage's votes and threshold by it and
 * rounds them to integers. The factors need all stages at once, because the tightest vote bound in
 * one stage lowers the total they share. calibrateStages appends the features stage after stage to
 * flat lists, so featureCounts is what tells where a stage begins. passingScoreShare reads the
 * finished thresholds and sums back.
 */
#include "tools/face_cascades/training/StageCalibration.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <sstream>

namespace facecascades {

namespace {

constexpr double lastStageShare = 0.75;

// The largest total of all stages' sums: the normaliser adds 50 in 32 bits.
constexpr double largestTotal = 4294967295.0 - 50;

// Needs at least one stage, as the last share is set apart. Five stages get shares of 0.0625 four
// times and 0.75 once.
std::vector<double> stageWeights(const std::vector<RealVoteStage>& stages)
{
    const size_t n = stages.size();
    std::vector<double> shares(n, n > 1 ? (1 - lastStageShare) / static_cast<double>(n - 1) : 1);
    shares.back() = n > 1 ? lastStageShare : 1;
    // The 1 percent held back leaves room for votes that round up, by at most a half each.
    double total = largestTotal * 0.99;
    for (size_t s = 0; s < n; ++s) {
        double largestDifference = 0;
        for (const RealVoteFeature& f : stages[s].features) largestDifference = std::max(largestDifference, f.vote);
        // votes = vote x share x total / largestSum must stay within largestVote.
        total = std::min(total, largestVote * stages[s].largestSum / (shares[s] * largestDifference));
    }
    std::vector<double> weights;
    for (size_t s = 0; s < n; ++s) weights.push_back(shares[s] * total / stages[s].largestSum);
    return weights;
}

// A kind not in featureKindOrder gets the table's length as its rank and so sorts last.
int kindRank(YUInt16 kind)
{
    return static_cast<int>(std::find(std::begin(featureKindOrder), std::end(featureKindOrder), kind) -
                            std::begin(featureKindOrder));
}

} // namespace

IntegerCascade calibrateStages(const std::vector<RealVoteStage>& stages)
{
    IntegerCascade tables;
    tables.stageCount = static_cast<uint32_t>(stages.size());
    // There may be at most storedStageCount stages, since the loop below writes these lists by
    // stage index.
    tables.featureCounts.assign(storedStageCount, 0);
    tables.thresholds.assign(storedStageCount, 0);
    tables.totalErrors.assign(storedStageCount, 0);
    const std::vector<double> weights = stageWeights(stages);
    for (size_t s = 0; s < stages.size(); ++s) {
        std::vector<RealVoteFeature> features = stages[s].features;
        // Stable, so features of one kind keep the caller's order and the output is the same on
        // every run.
        std::stable_sort(features.begin(), features.end(), [](const RealVoteFeature& l, const RealVoteFeature& r) {
            return kindRank(l.hidden.Kind) < kindRank(r.hidden.Kind);
        });
        uint32_t largestSum = 0;
        for (RealVoteFeature& f : features) {
            // Only the voting side is written; the other keeps what the caller left in hidden.
            const auto vote = static_cast<YUInt32>(std::llround(f.vote * weights[s]));
            (f.voteInside ? f.hidden.VoteInside : f.hidden.VoteOutside) = vote;
            largestSum += vote;
            tables.calcFeatures.push_back(f.calc);
            tables.hiddenFeatures.push_back(f.hidden);
            tables.tags.push_back(f.tag);
        }
        // A real stage passes a sum that reaches its threshold; the detector one whose sum
        // is above it.
        const double threshold = std::ceil(stages[s].threshold * weights[s]) - 1;
        // A scaled threshold of 1000.3 becomes 1000, so a sum of 1001 passes and 1000 does not.
        // The upper bound keeps the largest sum passing; it needs a largestSum of at least 1.
        tables.thresholds[s] = static_cast<uint32_t>(std::clamp(threshold, 0.0, largestSum - 1.0));
        tables.featureCounts[s] = static_cast<uint32_t>(features.size());
        tables.totalErrors[s] = largestSum;
        std::ostringstream line;
        line << "stage " << s << ": " << features.size() << " features, threshold " << tables.thresholds[s] << " of "
             << largestSum << " (" << static_cast<double>(tables.thresholds[s]) / largestSum << ")";
        tables.notes.push_back(line.str());
    }
    return tables;
}

double passingScoreShare(const IntegerCascade& cascade)
{
    // Summed as doubles, so that adding up the stages cannot wrap in 32 bits.
    double thresholds = 0, largest = 0;
    for (uint32_t s = 0; s < cascade.stageCount; ++s) {
        thresholds += cascade.thresholds[s];
        largest += cascade.totalErrors[s];
    }
    return largest > 0 ? thresholds / largest : 0;
}

} // namespace facecascades
