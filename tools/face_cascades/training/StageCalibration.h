// Turning a cascade with real-valued votes into the detector's integer tables. Every
// stage's votes and threshold are scaled together, which keeps its decisions: the last
// stage holds 75 percent of the largest reachable score and the others equal shares of
// the rest, as large as the vote bound allows. A window that fails any stage then scores
// at most 25 percent of the largest score, one that passes every stage more than the sum
// of the thresholds. Within each stage the features are grouped by kind.
#pragma once

#include "biometrics/extractors/face/detection/ClassifierTables.h"

#include <cstdint>
#include <string>
#include <vector>

namespace facecascades {

// The largest vote of a trained feature.
inline constexpr double largestVote = 5195338;

struct RealVoteFeature {
    CalcFeature calc{};
    HiddenFeature hidden{}; // kind, corners and interval; the votes are set from `vote`
    bool voteInside = true; // which side votes `vote` (the other votes 0)
    double vote = 0;
    int tag = 0; // the caller's, carried to the output order
};

struct RealVoteStage {
    std::vector<RealVoteFeature> features;
    double threshold = 0; // a window passes when its sum of votes reaches it
    double largestSum = 0;
};

struct IntegerCascade {
    std::vector<uint32_t> featureCounts; // storedStageCount entries, 0 past the stages
    std::vector<uint32_t> thresholds;
    std::vector<uint32_t> totalErrors;
    std::vector<CalcFeature> calcFeatures;
    std::vector<HiddenFeature> hiddenFeatures;
    std::vector<int> tags; // per output feature
    uint32_t stageCount = 0;
    std::vector<std::string> notes; // per stage, for the tools' reports
};

IntegerCascade calibrateStages(const std::vector<RealVoteStage>& stages);

// The least share of the largest reachable score that a window passing every stage
// scores (the sum of the thresholds over the sum of the stages' largest sums).
double passingScoreShare(const IntegerCascade& cascade);

} // namespace facecascades
