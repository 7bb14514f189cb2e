// Boosted cascade training. Each stage is grown one weak learner per round (Real
// AdaBoost over interval learners, the best of a fresh random sample of candidate
// features each round) until, with its threshold set to keep the target share of the
// positives, the share of negatives it keeps falls to the target. Each stage's negatives
// are bootstrapped: face-free windows that the stages so far accept. After every stage
// the cascade so far is written to the checkpoint, from which a later run resumes; the
// stages come out the same, bit for bit, whatever the thread count and however often
// training was interrupted.
#pragma once

#include "tools/face_cascades/training/IntervalLearner.h"
#include "tools/face_cascades/training/NegativePool.h"
#include "tools/face_cascades/training/StageCalibration.h"
#include "tools/face_cascades/training/TrainingWindow.h"

#include "biometrics/extractors/face/detection/ClassifierTables.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace facecascades {

struct TrainedFeature {
    CalcFeature calc{};
    WeakLearner learner;
};

struct TrainedStage {
    std::vector<TrainedFeature> features;
    // A window passes when the sum of its features' votes reaches this.
    double threshold = 0;
    double hitRate = 0;        // on the stage's positives
    double falseAlarmRate = 0; // on the stage's negatives
    uint64_t negativeDraws = 0; // windows drawn (or scanned) to bootstrap the stage's negatives
};

struct TrainingOptions {
    uint64_t seed = 1;
    int threads = 1;
    size_t negativesPerStage = 1000;
    int stageCount = 20;
    // Per stage, the last entry holding for every later stage: the share of its
    // positives a stage keeps, and the largest share of its negatives it may keep. The
    // first stages decide how many features a scan evaluates per window.
    std::vector<double> hitRates{0.995};
    std::vector<double> falseAlarmRates{0.5};
    // Largest features per stage; the last entry holds for every later stage.
    std::vector<int> maxFeatures{2, 8, 16, 32, 64, 100};
    int candidatesPerRound = 500;
    // Bootstrapping gives up (and training stops) after this many draws for one stage.
    uint64_t maxDrawsPerStage = 200000000;
    // From this stage on, a stage's negatives come from one scan of every window of the
    // pool instead of from draws: all the windows the stages so far accept when there are
    // at most negativesPerStage of them, else that many of them chosen at random, no
    // window twice. Late stages accept a few windows in a million, which drawing finds at
    // the cost of a random access into the pool for every draw (and finds again and
    // again once they are few); a scan reads the pool in order. A scanned stage gives up,
    // as drawing does, when finding its count by drawing would take more than
    // maxDrawsPerStage draws. noScan: every stage draws.
    static constexpr size_t noScan = SIZE_MAX;
    size_t scanFromStage = noScan;
    // Windows per block of draws (each block one random stream; 48 blocks at a time).
    uint64_t drawsPerBlock = 16384;
    std::string checkpointPath; // empty: no checkpoint
    // Stop after this many stages of this run (0: never); for tests of resuming.
    int stopAfterStages = 0;
};

// Trains (or resumes from the checkpoint, when it exists and was made with the same
// seed and sample counts) and returns the stages. Progress lines go to log.
std::vector<TrainedStage> trainCascade(const std::vector<Window>& positives, const NegativePool& negatives,
                                       const TrainingOptions& options, const std::function<void(const std::string&)>& log);

// A stage's bootstrapped negatives: face-free windows that every stage so far accepts,
// drawn or scanned as options ask, or why there are not enough of them.
struct Bootstrapped {
    std::vector<Window> negatives;
    uint64_t windowsLookedAt = 0; // draws, or the pool's windows for a scan
    std::string scanned;          // for a scan: how many windows passed
    std::string shortfall;        // empty when the stage can be trained
};
Bootstrapped bootstrapNegatives(const NegativePool& pool, const std::vector<TrainedStage>& stages,
                                const TrainingOptions& options);

// How far face-free windows get through the cascade: reach[s] is the share of windows
// that pass stages 0 to s - 1 (reach[0] is 1), and featuresPerWindow the mean count of
// features evaluated per window, which is what a scan's time follows.
struct CascadeProfile {
    std::vector<double> reach;
    double featuresPerWindow = 0;
    double accepted = 0; // share of windows that pass every stage
};

// The profile over draws windows drawn evenly from the pool (the same for any thread count).
CascadeProfile profileCascade(const std::vector<TrainedStage>& stages, const NegativePool& pool, uint64_t draws,
                              uint64_t seed, int threads);

// Raises the last stage's threshold so that it keeps hitRate of the positives that reach
// it (never lowers it): fewer false detections for some recall, without retraining.
// Returns whether the threshold changed.
bool tightenLastStage(std::vector<TrainedStage>& stages, const std::vector<Window>& positives, double hitRate);

// The stages as real-valued votes for the calibration into integer tables: each
// feature votes its larger vote on its side, 0 on the other.
std::vector<RealVoteStage> realVoteStagesOf(const std::vector<TrainedStage>& stages);

// The checkpoint: the stages with every real number in hexadecimal floating point, so
// that they read back exactly. fingerprint names the inputs and options they came from.
void writeCheckpoint(const std::string& path, const std::string& fingerprint, const std::vector<TrainedStage>& stages);
// Empty when the file does not exist; throws std::runtime_error when it is damaged or
// its fingerprint differs.
std::vector<TrainedStage> readCheckpoint(const std::string& path, const std::string& fingerprint);

} // namespace facecascades
