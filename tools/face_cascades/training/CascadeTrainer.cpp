/*
 * Trains a boosted face cascade stage by stage and keeps its progress in a checkpoint. For each
 * stage, trainCascade filters the positives through the stages so far, has bootstrapNegatives
 * collect face-free windows those stages still accept, and passes both to trainStage. Stages run
 * on integral images through CompiledStage, which is bound to one row stride and points back into
 * the stage list, so that list must stay in place while a compiled cascade is in use. Parallel
 * work is split into blocks, levels or candidates with their own output slots, and random streams
 * are keyed by seed and position, so results do not depend on the thread count.
 */
#include "tools/face_cascades/training/CascadeTrainer.h"

#include "tools/face_cascades/training/ParallelFor.h"
#include "biometrics/extractors/face/detection/FeatureShapes.h"
#include "tools/face_cascades/training/TrainingFeature.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <stdexcept>

namespace facecascades {

namespace {

// Stream keys of the trainer's random numbers.
constexpr uint64_t candidateStream = 2;
// Each use has its own number, so one seed gives bootstrapping, profiling and scanning separate
// draws. The checkpoint fingerprint leaves these numbers out: changing one alters the draws of
// later stages, yet an old checkpoint is still accepted.
constexpr uint64_t bootstrapStream = 3;
constexpr uint64_t profileStream = 4;
constexpr uint64_t scanStream = 5;

// Bootstrapping draws windows in blocks, this many blocks at a time.
constexpr size_t blocksPerWave = 48;

// A stage that keeps more of its negatives than this grows past its size.
constexpr double usefulFalseAlarmRate = 0.8;

// A stage compiled for one integral stride.
struct CompiledStage {
    std::vector<CompiledFeature> features;
    // Points into the caller's stage list for votes and threshold. Growing or moving that list
    // leaves this dangling, so compile again after adding a stage.
    const TrainedStage* stage;

    // Adds the votes in feature order starting from 0, just as trainStage adds them up. A sample
    // whose sum equalled the threshold in training therefore gets the same sum here and passes the
    // >= test.
    double sum(const int32_t* origin) const
    {
        double total = 0;
        for (size_t f = 0; f < features.size(); ++f) {
            const WeakLearner& l = stage->features[f].learner;
            total += l.inside(features[f].value(origin)) ? l.voteInside : l.voteOutside;
        }
        return total;
    }

    bool passes(const int32_t* origin) const { return sum(origin) >= stage->threshold; }
};

using CompiledCascade = std::vector<CompiledStage>;

// Features are compiled for one stride because their cell offsets depend on the row length. The
// result may only read integrals of that stride.
CompiledCascade compiled(const std::vector<TrainedStage>& stages, int stride)
{
    CompiledCascade cascade;
    for (const TrainedStage& stage : stages) {
        CompiledStage c{{}, &stage};
        for (const TrainedFeature& f : stage.features) c.features.emplace_back(f.calc, stride);
        cascade.push_back(std::move(c));
    }
    return cascade;
}

// Stops at the first stage that rejects, so later stages cost nothing for most rejected windows.
// An empty cascade accepts everything, which makes the negatives of stage 0 plain unfiltered
// windows.
bool passesAll(const CompiledCascade& cascade, const int32_t* origin)
{
    for (const CompiledStage& stage : cascade)
        if (!stage.passes(origin)) return false;
    return true;
}

// The cascade compiled for each integral stride of the pool, found by level.
class PoolCascades {
public:
    PoolCascades(const std::vector<TrainedStage>& stages, const NegativePool& pool)
    {
        // Levels of equal stride share one compiled cascade. Strides 641, 641, 321 give two
        // cascades and the level table 0, 0, 1.
        std::map<int, size_t> indexOfStride;
        for (const PoolLevel& level : pool.levels()) {
            // The size before the push is the index the new cascade will get; for a stride already
            // in the map, emplace keeps the old index and added is false.
            const auto [at, added] = indexOfStride.emplace(level.stride(), byStride_.size());
            if (added) byStride_.push_back(compiled(stages, level.stride()));
            ofLevel_.push_back(at->second);
        }
    }

    const CompiledCascade& ofLevel(size_t level) const { return byStride_[ofLevel_[level]]; }

private:
    std::vector<CompiledCascade> byStride_;
    std::vector<size_t> ofLevel_;
};

// Borrows from the pool and from PoolCascades, so both must outlive it.
struct DrawnWindow {
    PoolWindow at;
    const int32_t* origin; // the window's top-left cell of its level's integral
    const CompiledCascade* cascade;
};

DrawnWindow drawWindow(const NegativePool& pool, const PoolCascades& cascades, TrainingRandom& random)
{
    const PoolWindow at = pool.draw(random);
    const PoolLevel& level = pool.levels()[at.level];
    const int32_t* origin =
        level.integral.data() + static_cast<size_t>(at.y) * static_cast<size_t>(level.stride()) + static_cast<size_t>(at.x);
    const CompiledCascade& cascade = cascades.ofLevel(at.level);
    // Only the first stage is prefetched, as it is the one that every window reads. With no stages
    // yet there is nothing to read ahead.
    if (!cascade.empty())
        for (const CompiledFeature& feature : cascade.front().features) feature.prefetch(origin);
    return {at, origin, &cascade};
}

// Draws count windows and visits them in the order of their draws. Each window is drawn
// (and the cells its first stage reads are asked for) this many draws before its visit:
// draws land anywhere in a pool of gigabytes, and waiting for each window's memory in
// turn was most of a draw's time. The draws, and so the results, are those of drawing
// and visiting one window after the other.
constexpr size_t drawLookahead = 16;

template <class Visit>
void forEachDrawn(const NegativePool& pool, const PoolCascades& cascades, TrainingRandom& random, uint64_t count,
                  Visit visit)
{
    std::array<DrawnWindow, drawLookahead> ahead{};
    uint64_t drawn = 0;
    for (; drawn < count && drawn < drawLookahead; ++drawn) ahead[drawn] = drawWindow(pool, cascades, random);
    for (uint64_t d = 0; d < count; ++d) {
        // A copy, not a reference: once the ring is full, drawn is d + 16, so the draw below
        // overwrites this very slot before visit runs. At d = 0 the slot refilled is 16 % 16 = 0.
        const DrawnWindow window = ahead[d % drawLookahead];
        // Draws exactly count windows. With a count of 5 the first loop has drawn them all and
        // nothing is refilled. The visitor must not use the same random generator, or the windows
        // would depend on the lookahead.
        if (drawn < count) {
            ahead[drawn % drawLookahead] = drawWindow(pool, cascades, random);
            ++drawn;
        }
        visit(window);
    }
}

int maxFeaturesOf(const TrainingOptions& options, size_t stage)
{
    // As with entryFor, the last entry serves all later stages: with the list 10, 20, stage 5 gets
    // 20.
    if (options.maxFeatures.empty()) return 100;
    return options.maxFeatures[std::min(stage, options.maxFeatures.size() - 1)];
}

// The stage's entry of a per-stage list whose last entry holds for every later stage.
double entryFor(const std::vector<double>& list, size_t stage, double fallback)
{
    if (list.empty()) return fallback;
    return list[std::min(stage, list.size() - 1)];
}

// Face-free windows that every stage so far accepts, in the order of their draws.
Bootstrapped drawnNegatives(const NegativePool& pool, const std::vector<TrainedStage>& stages,
                            const TrainingOptions& options)
{
    const PoolCascades cascades(stages, pool);
    Bootstrapped found;
    // The number of finished stages is also the index of the stage these negatives are for.
    const uint64_t stageKey = stages.size();
    uint64_t block = 0;
    // Both limits are tested between waves only, so the draws can pass maxDrawsPerStage by up to
    // one wave.
    while (found.negatives.size() < options.negativesPerStage && found.windowsLookedAt < options.maxDrawsPerStage) {
        // One list per block lets the threads collect without a lock and keeps the order of the
        // blocks. The wave size is fixed and not taken from the thread count, since it decides
        // where the search stops.
        std::vector<std::vector<Window>> waves(blocksPerWave);
        parallelFor(blocksPerWave, options.threads, [&](size_t i) {
            // The stage sits above bit 40 and the running block number below it: block 96 with i =
            // 3 in stage 2 gets the key 2 * 2^40 + 99. Each block thus has its own stream,
            // whichever thread runs it.
            TrainingRandom random(options.seed, bootstrapStream, (stageKey << 40) + block + i);
            forEachDrawn(pool, cascades, random, options.drawsPerBlock, [&](const DrawnWindow& window) {
                if (passesAll(*window.cascade, window.origin)) waves[i].push_back(pool.windowAt(window.at));
            });
        });
        for (std::vector<Window>& wave : waves) {
            for (Window& w : wave) {
                // Surplus windows of the last wave are dropped in block order, so those kept are
                // the earliest draws and not those of the fastest threads.
                if (found.negatives.size() < options.negativesPerStage) found.negatives.push_back(w);
            }
        }
        block += blocksPerWave;
        found.windowsLookedAt += blocksPerWave * options.drawsPerBlock;
    }
    // A text here is the signal on which trainCascade stops; empty means the stage can be trained.
    if (found.negatives.size() < options.negativesPerStage)
        found.shortfall = "only " + std::to_string(found.negatives.size()) + " negatives in " +
                          std::to_string(found.windowsLookedAt) + " draws";
    return found;
}

// Visits every window of one level that the cascade accepts, row by row.
template <class Visit>
void forEachAccepted(const PoolLevel& level, const CompiledCascade& cascade, Visit visit)
{
    const auto stride = static_cast<size_t>(level.stride());
    // The bound is inclusive: a level exactly windowSize high has one row of windows, and a
    // smaller one has none.
    for (int y = 0; y + windowSize <= level.height; ++y) {
        const int32_t* row = level.integral.data() + static_cast<size_t>(y) * stride;
        for (int x = 0; x + windowSize <= level.width; ++x)
            if (passesAll(cascade, row + x)) visit(x, y);
    }
}

// That many distinct numbers of [0, range), chosen at random, ascending (Floyd's
// sampling: memory for the chosen ones only, however large the range).
std::vector<uint64_t> distinctRanks(uint64_t range, size_t count, TrainingRandom& random)
{
    // Needs count <= range, else range - count wraps. For range 5 and count 2, j runs over 3 and
    // 4. If j = 4 picks the number already taken, 4 itself goes in, which cannot be there yet
    // because earlier rounds chose at most 3. The set also gives the ascending order that the
    // second scan relies on.
    std::set<uint64_t> chosen;
    for (uint64_t j = range - count; j < range; ++j) {
        const uint64_t pick = random.next() % (j + 1);
        chosen.insert(chosen.count(pick) ? j : pick);
    }
    return {chosen.begin(), chosen.end()};
}

// Face-free windows that every stage so far accepts, from a scan of the whole pool: all
// of them when there are at most the stage's count, else that many chosen at random;
// either way in the order of the scan. The first scan only counts the accepted windows
// of each level (early stages accept billions), the second collects the chosen ones.
Bootstrapped scannedNegatives(const NegativePool& pool, const std::vector<TrainedStage>& stages,
                              const TrainingOptions& options)
{
    const PoolCascades cascades(stages, pool);
    const std::vector<PoolLevel>& levels = pool.levels();
    std::vector<uint64_t> acceptedOf(levels.size(), 0);
    // Each task counts into its own level's element, so no lock is needed.
    parallelFor(levels.size(), options.threads, [&](size_t l) {
        forEachAccepted(levels[l], cascades.ofLevel(l), [&](int, int) { ++acceptedOf[l]; });
    });
    const uint64_t accepted = std::accumulate(acceptedOf.begin(), acceptedOf.end(), uint64_t{0});

    Bootstrapped found;
    found.windowsLookedAt = pool.windowCount();
    found.scanned = std::to_string(accepted) + " of the pool's " + std::to_string(pool.windowCount()) +
                    " windows pass the stages so far";
    // Drawing would need count x windows / accepted draws to find the stage's count.
    const double drawsToFind = static_cast<double>(options.negativesPerStage) *
                               static_cast<double>(pool.windowCount()) / static_cast<double>(accepted);
    // Applies the draw limit to scans too, so a stage stops at about the same rarity either way.
    // For 1000 negatives from 10^9 windows with 10^4 accepted, drawing would take 10^8 draws; a
    // lower limit ends training. The test for zero comes first because the quotient is then not a
    // usable number.
    if (accepted == 0 || drawsToFind > static_cast<double>(options.maxDrawsPerStage)) {
        found.shortfall = "only " + found.scanned;
        return found;
    }
    std::vector<uint64_t> chosen; // ranks among the accepted windows, in scan order
    // With fewer accepted windows than asked for but within the draw limit, all are used and no
    // shortfall is set. 800 accepted of 10^6, with 1000 wanted, count as 1.25 * 10^6 draws.
    if (accepted > options.negativesPerStage) {
        TrainingRandom random(options.seed, scanStream, stages.size());
        chosen = distinctRanks(accepted, options.negativesPerStage, random);
    } else {
        chosen.resize(accepted);
        std::iota(chosen.begin(), chosen.end(), uint64_t{0});
    }
    std::vector<std::vector<Window>> byLevel(levels.size());
    std::vector<uint64_t> firstRank(levels.size(), 0);
    // Running totals give each level the rank of its first accepted window: counts 5, 0, 7 become
    // first ranks 0, 5, 5. There is at least one level here, since something was accepted.
    std::partial_sum(acceptedOf.begin(), acceptedOf.end() - 1, firstRank.begin() + 1);
    parallelFor(levels.size(), options.threads, [&](size_t l) {
        // Jumps to the first chosen rank at or after this level's start, so levels can be searched
        // independently.
        auto next = std::lower_bound(chosen.begin(), chosen.end(), firstRank[l]);
        uint64_t rank = firstRank[l];
        // Skips the costly second scan of a level that holds no chosen window.
        if (next == chosen.end() || *next >= rank + acceptedOf[l]) return;
        forEachAccepted(levels[l], cascades.ofLevel(l), [&](int x, int y) {
            // Both lists ascend, so one pass suffices. The rank must advance for every accepted
            // window, chosen or not, and the scan must visit windows in the same order as the
            // counting one, or other windows would be taken.
            if (next != chosen.end() && *next == rank) {
                byLevel[l].push_back(pool.windowAt({l, x, y}));
                ++next;
            }
            ++rank;
        });
    });
    for (std::vector<Window>& level : byLevel) found.negatives.insert(found.negatives.end(), level.begin(), level.end());
    return found;
}

// The class of a sample is given by its index alone, so all positives must be added before the
// first negative.
struct StageSamples {
    std::vector<WindowIntegral> integrals; // positives first
    size_t positives = 0;
    bool isPositive(size_t i) const { return i < positives; }
};

// Picks the threshold that loses at most the allowed share of positives. With 1000 sums and a hit
// rate of 0.995, misses is 5 and the sixth lowest sum becomes the threshold, leaving five or fewer
// below it when sums tie. Needs at least one sum; the min keeps a hit rate of 0 on the largest.
double thresholdFor(std::vector<double> positiveSums, double hitRate)
{
    std::sort(positiveSums.begin(), positiveSums.end());
    const auto misses = static_cast<size_t>(std::floor((1 - hitRate) * static_cast<double>(positiveSums.size())));
    return positiveSums[std::min(misses, positiveSums.size() - 1)];
}

// Boosts one stage: each round fits many random features to the weighted samples, keeps the one of
// least loss, then raises the weight of samples it judges wrongly. The threshold is set anew after
// each round, because every added vote shifts the sums.
TrainedStage trainStage(const StageSamples& samples, const TrainingOptions& options, size_t stageIndex,
                        const std::function<void(const std::string&)>& log)
{
    const size_t n = samples.integrals.size();
    const size_t negatives = n - samples.positives;
    // Each class starts with half the total weight, however unequal their numbers, so that the
    // larger class does not dominate the loss.
    std::vector<double> weights(n);
    for (size_t i = 0; i < n; ++i)
        weights[i] = samples.isPositive(i) ? 0.5 / static_cast<double>(samples.positives) : 0.5 / static_cast<double>(negatives);
    std::vector<double> sums(n, 0.0); // votes only, as the stage will sum them
    std::vector<double> confidences(n, 0.0);
    TrainedStage stage;
    // A stage that reaches its size with most negatives still passing grows on, up to
    // four times its size: a stage that rejects little only costs time.
    const int maxFeatures = maxFeaturesOf(options, stageIndex);
    for (int round = 0; round < 4 * maxFeatures; ++round) {
        TrainingRandom random(options.seed, candidateStream, (static_cast<uint64_t>(stageIndex) << 32) + static_cast<uint64_t>(round));
        std::vector<CalcFeature> candidates(static_cast<size_t>(options.candidatesPerRound));
        // Drawn before the parallel part, so the candidates depend only on seed, stage and round.
        for (CalcFeature& c : candidates) c = randomFeature(random);
        std::vector<WeakLearner> learners(candidates.size());
        parallelFor(candidates.size(), options.threads, [&](size_t c) {
            const CompiledFeature feature(candidates[c], integralStride);
            ValueHistogram histogram;
            for (size_t i = 0; i < n; ++i) histogram.add(feature.value(samples.integrals[i]), samples.isPositive(i), weights[i]);
            learners[c] = learnInterval(histogram);
        });
        size_t best = 0;
        // The strict comparison gives ties to the lowest index, which keeps the choice the same
        // for any number of threads.
        for (size_t c = 1; c < learners.size(); ++c)
            if (learners[c].loss < learners[best].loss) best = c;
        TrainedFeature chosen{candidates[best], learners[best]};
        // Stage in the upper bits and round in the lower 16, so round 5 of stage 2 gets 131077.
        chosen.calc.FeatureId = static_cast<YUInt32>((stageIndex << 16) + static_cast<size_t>(round));
        const CompiledFeature feature(chosen.calc, integralStride);
        double total = 0;
        for (size_t i = 0; i < n; ++i) {
            const int v = feature.value(samples.integrals[i]);
            const WeakLearner& l = chosen.learner;
            sums[i] += l.inside(v) ? l.voteInside : l.voteOutside;
            const double h = l.confidence(v);
            // A positive confidence speaks for a face: it shrinks the weight of positives and
            // raises that of negatives, so the next round attends to what is still wrong.
            weights[i] *= std::exp(samples.isPositive(i) ? -h : h);
            total += weights[i];
        }
        // Brings the weights back to a sum of 1, so they do not drift towards zero or overflow
        // over many rounds.
        for (double& w : weights) w /= total;
        stage.features.push_back(chosen);

        // Takes the leading part of the sums, which works because positives come first.
        stage.threshold = thresholdFor({sums.begin(), sums.begin() + static_cast<std::ptrdiff_t>(samples.positives)}, entryFor(options.hitRates, stageIndex, 0.995));
        size_t hits = 0, alarms = 0;
        for (size_t i = 0; i < n; ++i)
            if (sums[i] >= stage.threshold) ++(samples.isPositive(i) ? hits : alarms);
        stage.hitRate = static_cast<double>(hits) / static_cast<double>(samples.positives);
        stage.falseAlarmRate = static_cast<double>(alarms) / static_cast<double>(negatives);
        if (stage.falseAlarmRate <= entryFor(options.falseAlarmRates, stageIndex, 0.5)) break;
        // With a maximum of 100 features and a target of 0.5, a stage at 0.7 after 100 rounds ends
        // here, while one at 0.85 goes on until it falls to 0.8 or reaches 400.
        if (round + 1 >= maxFeatures && stage.falseAlarmRate <= usefulFalseAlarmRate) break;
    }
    char line[160];
    std::snprintf(line, sizeof line, "stage %zu: %zu features, hit rate %.4f, false alarms %.4f", stageIndex,
                  stage.features.size(), stage.hitRate, stage.falseAlarmRate);
    log(line);
    return stage;
}

// Identifies the inputs that shape the trained stages. Thread count, stageCount and
// stopAfterStages are left out, so a run can be resumed with other values of these. The text must
// stay on one line, as readCheckpoint fetches it with getline.
std::string fingerprintOf(const std::vector<Window>& positives, const NegativePool& pool, const TrainingOptions& o)
{
    // FNV-1a over the positives' pixels and each pool level's size and pixel sum, so that
    // a pool of other pictures of the same sizes (other camera-like copies, say) is
    // another pool.
    uint64_t hash = 1469598103934665603ULL;
    auto mix = [&](uint64_t v) {
        for (int b = 0; b < 8; ++b) hash = (hash ^ ((v >> (8 * b)) & 0xff)) * 1099511628211ULL;
    };
    for (const Window& w : positives)
        for (uint8_t p : w) hash = (hash ^ p) * 1099511628211ULL;
    for (const PoolLevel& level : pool.levels()) {
        mix(static_cast<uint64_t>(level.width) << 32 | static_cast<uint64_t>(level.height));
        // The last integral cell holds the sum of the whole level. Going through uint32_t first
        // keeps a negative value from filling the upper half with sign bits.
        mix(static_cast<uint64_t>(static_cast<uint32_t>(level.integral.back())));
    }
    std::ostringstream out;
    out << "seed " << o.seed << " positives " << positives.size() << " hash " << std::hex << hash << std::dec << " negatives "
        << o.negativesPerStage << " hit";
    for (double h : o.hitRates) out << " " << h;
    out << " fa";
    for (double f : o.falseAlarmRates) out << " " << f;
    out << " candidates " << o.candidatesPerRound
        << " draws " << o.maxDrawsPerStage << " block " << o.drawsPerBlock << " features";
    for (int m : o.maxFeatures) out << " " << m;
    if (o.scanFromStage != TrainingOptions::noScan) out << " scan-from " << o.scanFromStage;
    return out.str();
}

// Hexadecimal floating point restores the exact bits on reading. A rounded threshold could reject
// positives whose sums lie exactly on it.
std::string hexDouble(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%a", v);
    return text;
}

} // namespace

Bootstrapped bootstrapNegatives(const NegativePool& pool, const std::vector<TrainedStage>& stages,
                                const TrainingOptions& options)
{
    // The number of finished stages is the index of the next one, so scanning begins with the
    // stage named by scanFromStage.
    if (stages.size() >= options.scanFromStage) return scannedNegatives(pool, stages, options);
    return drawnNegatives(pool, stages, options);
}

// Estimates from random windows how far they get through the cascade and what that costs. Draws
// are rounded up to whole blocks of 16384: 20000 draws become 32768, and 0 becomes one block.
CascadeProfile profileCascade(const std::vector<TrainedStage>& stages, const NegativePool& pool, uint64_t draws,
                              uint64_t seed, int threads)
{
    const PoolCascades cascades(stages, pool);
    // reached[b][s]: windows of block b that reach stage s (stage count: pass them all).
    const uint64_t blocks = std::max<uint64_t>(1, (draws + 16383) / 16384);
    std::vector<std::vector<uint64_t>> reached(blocks, std::vector<uint64_t>(stages.size() + 1, 0));
    parallelFor(blocks, threads, [&](size_t b) {
        TrainingRandom random(seed, profileStream, b);
        forEachDrawn(pool, cascades, random, 16384, [&](const DrawnWindow& window) {
            const CompiledCascade& cascade = *window.cascade;
            size_t s = 0;
            // Stage 0 is reached by every window, so the first share is always 1.
            ++reached[b][0];
            while (s < cascade.size() && cascade[s].passes(window.origin)) ++reached[b][++s];
        });
    });
    CascadeProfile profile;
    // Divides by the windows really drawn, not by the number asked for.
    const double total = static_cast<double>(blocks * 16384);
    for (size_t s = 0; s <= stages.size(); ++s) {
        uint64_t count = 0;
        for (const std::vector<uint64_t>& block : reached) count += block[s];
        const double share = static_cast<double>(count) / total;
        if (s == stages.size()) {
            profile.accepted = share;
        } else {
            profile.reach.push_back(share);
            // A stage reads all its features for each window that reaches it. Ten features at
            // share 1 and twenty at share 0.4 make 18 per window.
            profile.featuresPerWindow += share * static_cast<double>(stages[s].features.size());
        }
    }
    return profile;
}

// Raises the last stage's threshold as far as the given hit rate allows, and returns whether it
// changed. The rate applies to positives that pass the earlier stages, not to all of them.
bool tightenLastStage(std::vector<TrainedStage>& stages, const std::vector<Window>& positives, double hitRate)
{
    if (stages.empty()) return false;
    const CompiledCascade cascade = compiled(stages, integralStride);
    const CompiledCascade earlier(cascade.begin(), cascade.end() - 1);
    std::vector<double> sums;
    for (const Window& positive : positives) {
        const WindowIntegral integral = integralOf(positive);
        // Takes the sum even where the last stage now rejects the positive, so the rate is
        // measured over all that reach it.
        if (passesAll(earlier, integral.data())) sums.push_back(cascade.back().sum(integral.data()));
    }
    if (sums.empty()) return false;
    const double threshold = thresholdFor(sums, hitRate);
    // Never loosens: a threshold equal to or below the present one leaves the stage as it was.
    if (threshold <= stages.back().threshold) return false;
    stages.back().threshold = threshold;
    return true;
}

std::vector<RealVoteStage> realVoteStagesOf(const std::vector<TrainedStage>& stages)
{
    std::vector<RealVoteStage> real;
    for (const TrainedStage& stage : stages) {
        RealVoteStage r;
        r.threshold = stage.threshold;
        for (const TrainedFeature& f : stage.features) {
            RealVoteFeature v;
            v.calc = f.calc;
            v.hidden.Kind = f.calc.Kind;
            v.hidden.CornerCount = y::face::featureShapeOf(f.calc.Kind)->cornerCount;
            v.hidden.Low = f.learner.low;
            v.hidden.Range = static_cast<YUInt32>(f.learner.high - f.learner.low);
            // One vote is carried per feature, the larger of the two, with a flag for the side
            // that earns it. Votes of 0 inside and 0.4 outside become 0.4 with the flag false; the
            // smaller vote is not kept.
            v.voteInside = f.learner.voteInside > 0;
            v.vote = std::max(f.learner.voteInside, f.learner.voteOutside);
            // Adding up the larger votes gives the most that any window can collect in this stage.
            r.largestSum += v.vote;
            r.features.push_back(v);
        }
        real.push_back(std::move(r));
    }
    return real;
}

void writeCheckpoint(const std::string& path, const std::string& fingerprint, const std::vector<TrainedStage>& stages)
{
    std::ostringstream out;
    out << "vigilux-cascade-checkpoint 1\n" << fingerprint << "\n" << stages.size() << "\n";
    for (const TrainedStage& s : stages) {
        out << "stage " << s.features.size() << " " << hexDouble(s.threshold) << " " << hexDouble(s.hitRate) << " "
            << hexDouble(s.falseAlarmRate) << " " << s.negativeDraws << "\n";
        for (const TrainedFeature& f : s.features) {
            // The int conversions make the byte fields print as numbers and not as characters. The
            // order of the fields must match readCheckpoint.
            out << f.calc.FeatureId << " " << int{f.calc.Kind} << " " << int{f.calc.X} << " " << int{f.calc.Y};
            for (YByte g : f.calc.G) out << " " << int{g};
            const WeakLearner& l = f.learner;
            out << " " << l.low << " " << l.high << " " << hexDouble(l.voteInside) << " " << hexDouble(l.voteOutside) << " "
                << hexDouble(l.offset) << " " << hexDouble(l.loss) << "\n";
        }
    }
    // Written beside and renamed, so that an interrupted write leaves the last checkpoint.
    const std::string partial = path + ".partial";
    {
        // The inner scope closes the file before it is renamed, and a failed flush throws first,
        // so a partial file never replaces the checkpoint.
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file << out.str();
        if (!file.flush()) throw std::runtime_error("cannot write " + partial);
    }
    std::filesystem::rename(partial, path);
}

std::vector<TrainedStage> readCheckpoint(const std::string& path, const std::string& fingerprint)
{
    std::ifstream file(path, std::ios::binary);
    // A missing file means a fresh start, not an error. A file that exists but does not fit
    // throws, so it is not silently trained over.
    if (!file) return {};
    auto fail = [&](const std::string& why) -> void { throw std::runtime_error(path + ": " + why); };
    std::string magic, stored;
    std::getline(file, magic);
    std::getline(file, stored);
    if (magic != "vigilux-cascade-checkpoint 1") fail("not a cascade checkpoint");
    if (stored != fingerprint) fail("made from other inputs or options (" + stored + ")");
    size_t count = 0;
    // The limit is checked before the count sizes a vector, so a damaged number cannot ask for
    // huge memory.
    if (!(file >> count) || count > 1000) fail("no stage count");
    // Reads a word and converts it with strtod, because stream extraction does not reliably accept
    // the hexadecimal form. The whole word must be used up, so 0x1p-1z is refused.
    auto readDouble = [&]() {
        std::string word;
        if (!(file >> word)) fail("truncated");
        char* end = nullptr;
        const double v = std::strtod(word.c_str(), &end);
        if (end == word.c_str() || *end != '\0') fail("a damaged number: " + word);
        return v;
    };
    std::vector<TrainedStage> stages(count);
    for (TrainedStage& s : stages) {
        std::string word;
        size_t features = 0;
        if (!(file >> word >> features) || word != "stage" || features > 100000) fail("a damaged stage");
        s.threshold = readDouble();
        s.hitRate = readDouble();
        s.falseAlarmRate = readDouble();
        if (!(file >> s.negativeDraws)) fail("a damaged stage");
        s.features.resize(features);
        for (TrainedFeature& f : s.features) {
            unsigned id = 0;
            int kind = 0, x = 0, y = 0, g[6] = {};
            if (!(file >> id >> kind >> x >> y >> g[0] >> g[1] >> g[2] >> g[3] >> g[4] >> g[5] >> f.learner.low >> f.learner.high))
                fail("a damaged feature");
            f.calc.FeatureId = id;
            f.calc.Kind = static_cast<YByte>(kind);
            f.calc.X = static_cast<YByte>(x);
            f.calc.Y = static_cast<YByte>(y);
            for (int i = 0; i < 6; ++i) f.calc.G[i] = static_cast<YByte>(g[i]);
            // Comparing with the stored byte catches a kind that the cast cut down: 257 would
            // become 1 and could pass as a valid shape.
            if (!fitsWindow(f.calc) || kind != f.calc.Kind) fail("a feature outside the window");
            f.learner.voteInside = readDouble();
            f.learner.voteOutside = readDouble();
            f.learner.offset = readDouble();
            f.learner.loss = readDouble();
        }
    }
    return stages;
}

// A resumed run continues as an unbroken one would, because each stage's random streams depend on
// seed and stage index and not on earlier draws.
std::vector<TrainedStage> trainCascade(const std::vector<Window>& positives, const NegativePool& negatives,
                                       const TrainingOptions& options, const std::function<void(const std::string&)>& log)
{
    if (positives.empty()) throw std::invalid_argument("no positives");
    const std::string fingerprint = fingerprintOf(positives, negatives, options);
    std::vector<TrainedStage> stages;
    if (!options.checkpointPath.empty()) {
        stages = readCheckpoint(options.checkpointPath, fingerprint);
        if (!stages.empty()) log("resuming after stage " + std::to_string(stages.size() - 1));
    }
    std::vector<WindowIntegral> positiveIntegrals(positives.size());
    parallelFor(positives.size(), options.threads, [&](size_t i) { positiveIntegrals[i] = integralOf(positives[i]); });
    int trainedNow = 0;
    while (static_cast<int>(stages.size()) < options.stageCount) {
        // Counts only stages trained in this call, not those from the checkpoint; 0 sets no limit.
        if (options.stopAfterStages > 0 && trainedNow == options.stopAfterStages) break;
        // Compiled afresh on each turn, since the stage pushed at the end of the last one may have
        // moved the list.
        const CompiledCascade cascade = compiled(stages, integralStride);
        StageSamples samples;
        // Positives lost to an earlier stage are left out: the cascade can no longer accept them,
        // so this stage need not fit them.
        for (const WindowIntegral& integral : positiveIntegrals)
            if (passesAll(cascade, integral.data())) samples.integrals.push_back(integral);
        samples.positives = samples.integrals.size();
        const Bootstrapped found = bootstrapNegatives(negatives, stages, options);
        if (!found.scanned.empty() && found.shortfall.empty()) log("stage " + std::to_string(stages.size()) + ": " + found.scanned);
        // Ends training without an error and returns the stages finished so far.
        if (!found.shortfall.empty()) {
            log("stage " + std::to_string(stages.size()) + ": " + found.shortfall + "; training stops");
            break;
        }
        for (const Window& w : found.negatives) samples.integrals.push_back(integralOf(w));
        TrainedStage stage = trainStage(samples, options, stages.size(), log);
        stage.negativeDraws = found.windowsLookedAt;
        stages.push_back(std::move(stage));
        ++trainedNow;
        // Saved after every stage, so an interruption costs at most the stage in progress.
        if (!options.checkpointPath.empty()) writeCheckpoint(options.checkpointPath, fingerprint, stages);
    }
    return stages;
}

} // namespace facecascades
