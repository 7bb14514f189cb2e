/*
 * Trains small cascades on generated faces and pictures and checks the trainer's promises:
 * repeatable results, resumable checkpoints, per-stage targets and sound integer tables. The
 * fixture supplies the same positives and the same pool to every test, so only the options differ
 * between runs. Most tests train first, then pass the stages on to bootstrapping, profiling,
 * tightening or calibration. Whole results are compared as checkpoint text.
 */
#include "tools/face_cascades/training/CascadeTrainer.h"
#include "tools/face_cascades/training/StageCalibration.h"
#include "tools/face_cascades/training/TrainingFeature.h"
#include "tools/face_cascades/training/TrainingRandom.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

using namespace facecascades;

// Generated "faces": a mid-grey window with two dark eyes and a darker mouth, noise and
// a random contrast; face-free pictures: smooth random gradients with noise and blocks.
std::vector<Window> generatedFaces(size_t count)
{
    std::vector<Window> faces;
    // The constant seed gives every call the same faces, which the comparisons between separate
    // training runs rely on.
    TrainingRandom random(11);
    for (size_t i = 0; i < count; ++i) {
        Window w;
        const double contrast = random.uniform(0.3, 2.0);
        for (int y = 0; y < windowSize; ++y) {
            for (int x = 0; x < windowSize; ++x) {
                double v = 0;
                if (y >= 6 && y < 10 && ((x >= 5 && x < 10) || (x >= 14 && x < 19))) v = -50;
                if (y >= 16 && y < 19 && x >= 8 && x < 16) v = -35;
                // Contrast scales the noise together with the features. At contrast 2.0 an eye
                // pixel lies between 128 + 2 * (-62) = 4 and 128 + 2 * (-38) = 52.
                v = 128 + contrast * (v + random.uniform(-12, 12));
                w[static_cast<size_t>(y * windowSize + x)] = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
            }
        }
        faces.push_back(w);
    }
    return faces;
}

std::vector<GrayImage> generatedPictures()
{
    std::vector<GrayImage> pictures;
    TrainingRandom random(12);
    for (int p = 0; p < 3; ++p) {
        GrayImage g{90, 70, {}};
        const double gx = random.uniform(-1.5, 1.5), gy = random.uniform(-1.5, 1.5);
        for (int y = 0; y < g.height; ++y) {
            for (int x = 0; x < g.width; ++x) {
                double v = 128 + gx * (x - 45) + gy * (y - 35) + random.uniform(-20, 20);
                // One block in three, each 9 by 7 pixels, is darkened, and the picture's index
                // shifts the pattern. At the top left, picture 0 darkens the first block and
                // picture 1 the third.
                if (((x / 9) + (y / 7) + p) % 3 == 0) v -= 40;
                // Clamping matters here: the gradients alone can add up to 120 at a corner, and
                // with 20 of noise the value would reach 268 and wrap in a byte.
                g.pixels.push_back(static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)));
            }
        }
        pictures.push_back(std::move(g));
    }
    return pictures;
}

class CascadeTrainerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // One folder per test: CTest runs the tests of this suite side by side.
        dir_ = std::filesystem::path(VIGILUX_TEST_TMP_DIR) / "cascade_trainer" /
               testing::UnitTest::GetInstance()->current_test_info()->name();
        // Leftovers of an interrupted run go first, since an old checkpoint would be resumed or
        // refused by the trainer.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    TrainingOptions smallOptions(int threads, const std::string& checkpoint) const
    {
        TrainingOptions o;
        o.seed = 5;
        o.threads = threads;
        o.negativesPerStage = 100;
        o.stageCount = 3;
        // The last entry serves all later stages, so the third stage has a cap of 4 as well.
        o.maxFeatures = {2, 4};
        o.candidatesPerRound = 24;
        o.drawsPerBlock = 256;
        o.maxDrawsPerStage = 2000000;
        // An empty name must stay an empty path, which means no checkpoint; joined to the folder
        // it would name the folder itself.
        o.checkpointPath = checkpoint.empty() ? "" : (dir_ / checkpoint).string();
        return o;
    }

    std::string train(const TrainingOptions& o)
    {
        const std::vector<TrainedStage> stages = trainCascade(faces_, pool_, o, [](const std::string&) {});
        const std::string path = (dir_ / "result.txt").string();
        // Going through the checkpoint writer turns the stages into text that can be compared as
        // one string. The file name differs from the checkpoints used by the tests, so a resumable
        // file is not overwritten.
        writeCheckpoint(path, "result", stages);
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path dir_;
    std::vector<Window> faces_ = generatedFaces(120);
    NegativePool pool_{generatedPictures()};
};

TEST_F(CascadeTrainerTest, SameStagesWhateverTheThreadCount)
{
    // Both ways of finding negatives are covered: drawing in every stage, and scanning from the
    // second stage on.
    for (const size_t scanFrom : {TrainingOptions::noScan, size_t{1}}) {
        TrainingOptions single = smallOptions(1, ""), several = smallOptions(3, "");
        single.scanFromStage = several.scanFromStage = scanFrom;
        const std::string one = train(single);
        EXPECT_EQ(one, train(several)) << scanFrom;
        // Two runs that both trained nothing would compare equal, so the text must also contain a
        // stage.
        EXPECT_NE(one.find("stage"), std::string::npos);
    }
}

TEST_F(CascadeTrainerTest, AScanFindsEveryAcceptedWindowOnce)
{
    TrainingOptions first = smallOptions(2, "");
    first.stageCount = 2;
    const std::vector<TrainedStage> stages = trainCascade(faces_, pool_, first, [](const std::string&) {});
    ASSERT_EQ(stages.size(), 2u);

    TrainingOptions scanning = smallOptions(2, "");
    scanning.scanFromStage = 0;
    // Asking for as many negatives as there are windows keeps the scan from choosing a subset, and
    // lifting the draw limit keeps it from giving up.
    scanning.negativesPerStage = pool_.windowCount();
    scanning.maxDrawsPerStage = UINT64_MAX;
    const Bootstrapped all = bootstrapNegatives(pool_, stages, scanning);
    ASSERT_TRUE(all.shortfall.empty()) << all.shortfall;
    EXPECT_EQ(all.windowsLookedAt, pool_.windowCount());
    const std::set<Window> accepted(all.negatives.begin(), all.negatives.end());
    // The set drops duplicates, so equal sizes mean no window content came back twice.
    EXPECT_EQ(accepted.size(), all.negatives.size());
    EXPECT_GT(accepted.size(), 100u);
    EXPECT_LT(accepted.size(), pool_.windowCount() / 2); // two stages reject most windows

    // Drawing finds no window the scan left out.
    TrainingOptions drawing = smallOptions(2, "");
    drawing.negativesPerStage = 300;
    const Bootstrapped drawn = bootstrapNegatives(pool_, stages, drawing);
    ASSERT_EQ(drawn.negatives.size(), 300u);
    // Only membership is tested; a window drawn twice would pass.
    for (const Window& w : drawn.negatives) EXPECT_TRUE(accepted.count(w));

    // Fewer asked for: that many of them, each once, chosen by the seed alone.
    scanning.negativesPerStage = 50;
    const Bootstrapped some = bootstrapNegatives(pool_, stages, scanning);
    const std::set<Window> chosen(some.negatives.begin(), some.negatives.end());
    // Fifty distinct windows in the set show that none was chosen twice. The two runs below change
    // the thread count first and the seed second, to separate their effects.
    EXPECT_EQ(chosen.size(), 50u);
    for (const Window& w : chosen) EXPECT_TRUE(accepted.count(w));
    scanning.threads = 1;
    EXPECT_EQ(bootstrapNegatives(pool_, stages, scanning).negatives, some.negatives);
    scanning.seed = 6;
    EXPECT_NE(bootstrapNegatives(pool_, stages, scanning).negatives, some.negatives);
}

TEST_F(CascadeTrainerTest, AScanGivesUpWhereDrawingWould)
{
    // Drawing the 100 negatives of the second stage would take more than 100 draws once
    // the first stage rejects any window.
    TrainingOptions o = smallOptions(2, "");
    o.scanFromStage = 1;
    o.maxDrawsPerStage = 100;
    std::vector<std::string> lines;
    const std::vector<TrainedStage> stages =
        trainCascade(faces_, pool_, o, [&](const std::string& line) { lines.push_back(line); });
    // Giving up is not an error: the stage already trained is returned. Stages are numbered from
    // zero in the messages, so "stage 1" below is the second one.
    ASSERT_EQ(stages.size(), 1u);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("stage 1: only "), std::string::npos) << lines.back();
    EXPECT_NE(lines.back().find("windows pass the stages so far"), std::string::npos) << lines.back();
    EXPECT_NE(lines.back().find("training stops"), std::string::npos) << lines.back();
}

TEST_F(CascadeTrainerTest, ResumingFromTheCheckpointGivesTheUninterruptedResult)
{
    const std::string uninterrupted = train(smallOptions(2, ""));
    TrainingOptions first = smallOptions(2, "checkpoint.txt");
    first.stopAfterStages = 1;
    // The returned text is ignored; this run exists to leave a checkpoint holding one stage.
    train(first);
    std::ifstream partial(dir_ / "checkpoint.txt");
    std::string magic, fingerprint, count;
    std::getline(partial, magic);
    std::getline(partial, fingerprint);
    std::getline(partial, count);
    EXPECT_EQ(count, "1");

    // The resumed run uses one thread where the first used two, and has no early stop. Neither
    // difference may make the checkpoint count as foreign.
    TrainingOptions resumed = smallOptions(1, "checkpoint.txt");
    EXPECT_EQ(train(resumed), uninterrupted);

    // A checkpoint of other options is refused, not continued.
    TrainingOptions other = smallOptions(2, "checkpoint.txt");
    other.seed = 6;
    EXPECT_THROW(train(other), std::runtime_error);

    // So is a checkpoint made on another pool of pictures of the same sizes.
    std::vector<GrayImage> changed = generatedPictures();
    // Flipping the lowest bit of one pixel keeps every size the same, so only a check of the
    // picture contents can tell the pools apart.
    changed[1].pixels[0] = static_cast<uint8_t>(changed[1].pixels[0] ^ 1);
    const NegativePool otherPool(changed);
    EXPECT_THROW(trainCascade(faces_, otherPool, resumed, [](const std::string&) {}), std::runtime_error);
}

TEST_F(CascadeTrainerTest, PerStageTargetsHoldAndTheLastEntryHoldsOn)
{
    TrainingOptions o = smallOptions(2, "");
    o.stageCount = 4;
    o.maxFeatures = {2, 40};
    o.hitRates = {0.97, 0.999};
    o.falseAlarmRates = {0.2, 0.6};
    const std::vector<TrainedStage> stages = trainCascade(faces_, pool_, o, [](const std::string&) {});
    ASSERT_EQ(stages.size(), 4u);
    // A stage keeps at least its share of its positives (ties can keep more) ...
    EXPECT_GE(stages[0].hitRate, 0.97);
    for (size_t s = 1; s < stages.size(); ++s) EXPECT_GE(stages[s].hitRate, 0.999) << s;
    // ... and ends at its false-alarm target unless it reached its size (up to four times
    // its cap while it keeps over 80 percent).
    for (size_t s = 0; s < stages.size(); ++s) {
        // Index 0 takes the first entry of each list and all later stages take the second,
        // although four stages are trained from two entries.
        const double target = s == 0 ? 0.2 : 0.6;
        const size_t cap = s == 0 ? 2 : 40;
        EXPECT_TRUE(stages[s].falseAlarmRate <= target || stages[s].features.size() >= cap) << s;
    }
    // Other targets are other training: a checkpoint made with these is not resumed
    // with those.
    TrainingOptions first = o;
    first.checkpointPath = (dir_ / "checkpoint.txt").string();
    first.stopAfterStages = 1;
    train(first);
    // The unary plus turns each lambda into a plain function pointer; without it the three would
    // have different types and could not share one list. Each changes a single option, so a
    // refusal can be traced to that option.
    for (auto change : {+[](TrainingOptions& t) { t.hitRates = {0.97, 0.998}; },
                        +[](TrainingOptions& t) { t.falseAlarmRates = {0.2, 0.5}; },
                        +[](TrainingOptions& t) { t.scanFromStage = 1; }}) {
        TrainingOptions other = first;
        change(other);
        EXPECT_THROW(train(other), std::runtime_error);
    }
}

TEST_F(CascadeTrainerTest, ProfileCountsTheWindowsReachingEachStage)
{
    const std::vector<TrainedStage> stages = trainCascade(faces_, pool_, smallOptions(2, ""), [](const std::string&) {});
    ASSERT_EQ(stages.size(), 3u);
    const CascadeProfile profile = profileCascade(stages, pool_, 20000, 9, 2);
    ASSERT_EQ(profile.reach.size(), 3u);
    // Every window enters the first stage, so its share is exactly one and needs no tolerance.
    EXPECT_EQ(profile.reach[0], 1.0);
    double features = 0;
    for (size_t s = 0; s < stages.size(); ++s) {
        if (s > 0) {
            EXPECT_LE(profile.reach[s], profile.reach[s - 1]);
        }
        // A stage's features cost only the windows that reach it. With sizes 2, 4 and 4 and shares
        // 1, 0.5 and 0.25, a window would cost 2 + 2 + 1 = 5 features on average.
        features += profile.reach[s] * static_cast<double>(stages[s].features.size());
    }
    // An accepted window has reached the last stage and passed it too, so this share cannot exceed
    // the last reach.
    EXPECT_LE(profile.accepted, profile.reach.back());
    EXPECT_LT(profile.reach.back(), 1.0); // the stages reject face-free windows
    EXPECT_DOUBLE_EQ(profile.featuresPerWindow, features);
    // The same whatever the thread count.
    const CascadeProfile single = profileCascade(stages, pool_, 20000, 9, 1);
    EXPECT_EQ(single.reach, profile.reach);
    EXPECT_EQ(single.accepted, profile.accepted);
}

TEST_F(CascadeTrainerTest, TighteningTheLastStageKeepsItsShareOfThePositivesAndNeverLoosens)
{
    // Trained stages followed by one of random features with unequal votes that every
    // window passes, so that the positives' sums in it spread.
    std::vector<TrainedStage> stages = trainCascade(faces_, pool_, smallOptions(2, ""), [](const std::string&) {});
    ASSERT_EQ(stages.size(), 3u);
    TrainedStage last;
    TrainingRandom random(21);
    for (int f = 0; f < 8; ++f) {
        TrainedFeature feature{randomFeature(random), {}};
        feature.learner.low = -15;
        feature.learner.high = 15;
        // The votes rise from 1 to 3.59. Equal votes would make many sums tie and leave few places
        // for a threshold between them.
        feature.learner.voteInside = 1 + 0.37 * f;
        last.features.push_back(feature);
    }
    last.threshold = -1;
    stages.push_back(last);
    // Tightening edits the stages in place, so a copy keeps the old thresholds for comparison.
    const std::vector<TrainedStage> trained = stages;
    auto passingAll = [&](const std::vector<TrainedStage>& cascade) {
        // Both cascades are profiled with identical arguments, so a difference in the accepted
        // share comes from the thresholds.
        return profileCascade(cascade, pool_, 20000, 9, 2).accepted;
    };
    ASSERT_TRUE(tightenLastStage(stages, faces_, 0.8));
    const double tightened = stages.back().threshold;
    EXPECT_GT(tightened, trained.back().threshold);
    // The loop stops one short of the end, because the last stage alone may change.
    for (size_t s = 0; s + 1 < stages.size(); ++s) EXPECT_EQ(stages[s].threshold, trained[s].threshold);
    EXPECT_LE(passingAll(stages), passingAll(trained));

    // A looser share leaves the stage as it is.
    EXPECT_FALSE(tightenLastStage(stages, faces_, 0.95));
    EXPECT_EQ(stages.back().threshold, tightened);
}

TEST_F(CascadeTrainerTest, CalibratedTablesKeepTheInvariantsAndTheScoreBands)
{
    const std::vector<TrainedStage> stages = trainCascade(faces_, pool_, smallOptions(2, ""), [](const std::string&) {});
    ASSERT_EQ(stages.size(), 3u);
    const IntegerCascade tables = calibrateStages(realVoteStagesOf(stages));
    // The features of all stages lie in one flat table, so this index runs on across stages; after
    // the loop it must equal the table's length.
    size_t at = 0;
    double total = 0, lastTotal = 0;
    for (uint32_t s = 0; s < tables.stageCount; ++s) {
        EXPECT_LT(tables.thresholds[s], tables.totalErrors[s]);
        int rank = -1;
        for (uint32_t f = 0; f < tables.featureCounts[s]; ++f, ++at) {
            const HiddenFeature& h = tables.hiddenFeatures[at];
            // At most one of the two votes is nonzero, so the larger one checked next is the
            // feature's whole vote: 0 and 7 give 7.
            EXPECT_TRUE(h.VoteInside == 0 || h.VoteOutside == 0);
            EXPECT_LE(std::max(h.VoteInside, h.VoteOutside), largestVote);
            EXPECT_GE(h.Low, -236);
            EXPECT_LE(h.Low, 104);
            EXPECT_LE(h.Range, 252u);
            const int r = static_cast<int>(std::find(std::begin(featureKindOrder), std::end(featureKindOrder), h.Kind) -
                                           std::begin(featureKindOrder));
            // Positions in the kind order may only stay or rise within a stage. Positions 0, 0, 2
            // pass, while 0, 2, 0 fails at the third feature. Starting the rank at -1 for each
            // stage lets it begin with any kind.
            EXPECT_GE(r, rank) << "stage " << s << " not grouped by kind";
            rank = r;
        }
        total += tables.totalErrors[s];
        lastTotal = tables.totalErrors[s];
    }
    EXPECT_EQ(at, tables.calcFeatures.size());
    // The last stage holds three quarters of the largest score, so a window that fails
    // any stage scores at most a quarter.
    EXPECT_NEAR(lastTotal / total, tables.stageCount > 1 ? 0.75 : 1.0, 0.01);
}

} // namespace
