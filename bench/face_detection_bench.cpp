// Face detection speed: windows evaluated per second by the generic scanner on a
// 640×480 frame, with a hand-made cascade of the upright cascade's stage sizes (2061
// features in 20 stages), over every scale of the frame and over scale 1 alone.
//
// The cascade's intervals and thresholds are set from the frame itself so that every
// feature votes inside for about 40 % of the windows and every stage passes about half
// of the windows that reach it, the rejection profile a trained cascade is built for.
// A second cascade passes every window through all 20 stages: the cost of a window that
// looks like a face.
#include "biometrics/extractors/face/detection/CascadeClassifier.h"
#include "biometrics/extractors/face/detection/WindowEvaluation.h"
#include "biometrics/extractors/face/detection/hand_cascades.h" // the tests' cascade builder
#include "biometrics/extractors/face/imaging/IntegralImage.h"
#include "images/YImage.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr YUInt32 frameWidth = 640;
constexpr YUInt32 frameHeight = 480;
// The detection run's margins: a third of each side.
constexpr YUInt32 marginX = 211;
constexpr YUInt32 marginY = 158;
constexpr YUInt32 integralWidth = frameWidth + 2 * marginX + 1;
constexpr YUInt32 integralHeight = frameHeight + 2 * marginY + 1;

constexpr YUInt32 uprightStageSizes[] = {1,  2,  4,  13,  24,  31,  23,  34,  45,  48,
                                         52, 72, 94, 107, 127, 176, 198, 245, 314, 451};

void fail(const char* what)
{
    std::fprintf(stderr, "face detection bench: %s failed\n", what);
    std::abort();
}

// A frame with structure at several sizes (smooth shading, bright and dark blobs) and
// sensor noise.
std::vector<YUInt32> frameIntegral()
{
    HYImage image = nullptr;
    if (YImageCreate(ypfGrayscale, frameWidth, frameHeight, 0, 0, 0, &image) < 0) fail("image creation");
    void* pixels = nullptr;
    YUInt32 stride = 0;
    YImageGetPixels(image, &pixels);
    YImageGetStride(image, &stride);
    std::mt19937 random(3);
    std::normal_distribution<double> noise(0, 6);
    for (YUInt32 y = 0; y < frameHeight; ++y) {
        for (YUInt32 x = 0; x < frameWidth; ++x) {
            const double shade = 110 + 50 * std::sin(x / 37.0) * std::cos(y / 29.0) + 30 * std::sin((x + y) / 11.0);
            const double blobs = 60 * std::cos(x / 7.0) * std::sin(y / 9.0) * std::exp(-std::abs(std::sin(x / 90.0)));
            const double value = shade + blobs + noise(random);
            static_cast<YByte*>(pixels)[size_t{y} * stride + x] = static_cast<YByte>(std::clamp(value, 0.0, 255.0));
        }
    }
    YUInt32* cells = nullptr;
    if (IntegralImageCreate(image, marginX, marginY, &cells) < 0) fail("integral image");
    std::vector<YUInt32> integral(cells, cells + size_t{integralWidth} * integralHeight);
    IntegralImageFree(cells);
    YObjectFree(image);
    return integral;
}

// Random features of the stage sizes, mostly adjacent-rectangle kinds as in trained
// cascades, grouped by kind within each stage.
ytest::HandCascade randomCascade()
{
    std::mt19937 random(17);
    const std::vector<YByte> kinds = {20, 20, 21, 21, 30, 31, 40, 50, 122, 123, 132, 133, 134, 135, 141, 142};
    ytest::HandCascade cascade;
    for (YUInt32 size : uprightStageSizes) {
        std::vector<std::pair<CalcFeature, HiddenFeature>> stage;
        for (YUInt32 i = 0; i < size; ++i) {
            const YByte kind = kinds[random() % kinds.size()];
            auto f = ytest::feature(kind, 0, 0, {}, 0, 0, 0, 0);
            f.first = ytest::randomFeature(kind, random);
            (random() % 2 == 0 ? f.second.VoteInside : f.second.VoteOutside) = 1000 + random() % 5194338;
            stage.push_back(f);
        }
        std::stable_sort(stage.begin(), stage.end(), [](const auto& l, const auto& r) {
            auto rank = [](YUInt16 kind) { return std::find(std::begin(featureKindOrder), std::end(featureKindOrder), kind); };
            return rank(l.second.Kind) < rank(r.second.Kind);
        });
        cascade.addStage(0, stage);
    }
    return cascade;
}

struct Frame {
    std::vector<YUInt32> integral = frameIntegral();
    ytest::HandCascade cascade = randomCascade();
    CascadeClassifier* classifier = nullptr;
    YList detected{};

    Frame()
    {
        if (CascadeClassifierCreate(frameWidth, frameHeight, &classifier) < 0) fail("classifier creation");
        init();
        if (CascadeClassifierSetImage(classifier, integralWidth, integralHeight, marginX, marginY, integral.data(), 1,
                                      std::cbrt(2.0f), 1000) < 0)
            fail("scale build");
        if (Y_LIST_INIT(detected, FaceCandidate, 16) < 0) fail("list creation");
    }
    ~Frame()
    {
        YListFree(&detected);
        CascadeClassifierFree(classifier);
    }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    void init()
    {
        if (CascadeClassifierInit(classifier, 0, 24, 24, cascade.featureCount(), cascade.stageCount(),
                                  cascade.featureCounts.data(), cascade.thresholds.data(),
                                  cascade.totalErrors.data(), cascade.calc.data(), cascade.hidden.data(), nullptr, 0,
                                  0) < 0)
            fail("classifier init");
    }

    const YUInt32* origin(YInt32 x, YInt32 y) const { return integral.data() + size_t(y) * integralWidth + x; }

    // Window origins of scale 1 spread over the frame.
    std::vector<const YUInt32*> sampleOrigins(int count) const
    {
        const ScaleInfo& scale = classifier->Scales[0];
        std::mt19937 random(23);
        std::vector<const YUInt32*> origins;
        for (int i = 0; i < count; ++i) {
            origins.push_back(origin(scale.XStart + YInt32(random() % YUInt32(scale.XEnd - scale.XStart)),
                                     scale.YStart + YInt32(random() % YUInt32(scale.YEnd - scale.YStart))));
        }
        return origins;
    }

    // Every feature inside for its 30th to 70th percentile of values; every stage
    // passing the half of the windows reaching it whose sums are highest.
    void calibrate()
    {
        const std::vector<const YUInt32*> origins = sampleOrigins(4000);
        const ScaledFeature* scaled = classifier->ScaledFeatures[0];
        std::vector<YInt32> values(origins.size());
        for (YUInt32 f = 0; f < cascade.featureCount(); ++f) {
            for (size_t i = 0; i < origins.size(); ++i)
                values[i] = YInt32(y::face::featureValue(origins[i], scaled[f], cascade.hidden[f]));
            std::sort(values.begin(), values.end());
            cascade.hidden[f].Low = values[values.size() * 3 / 10];
            cascade.hidden[f].Range = YUInt32(values[values.size() * 7 / 10] - cascade.hidden[f].Low);
        }
        std::vector<const YUInt32*> reaching = origins;
        YUInt32 first = 0;
        for (YUInt32 stage = 0; stage < cascade.stageCount(); ++stage) {
            std::vector<YUInt32> sums;
            for (const YUInt32* o : reaching) sums.push_back(stageSum(o, first, cascade.featureCounts[stage]));
            std::vector<YUInt32> sorted = sums;
            std::sort(sorted.begin(), sorted.end());
            YUInt32 threshold = sorted[sorted.size() / 2];
            if (threshold == sorted.back()) threshold = sorted.front() > 0 ? sorted.front() - 1 : 0;
            cascade.thresholds[stage] = threshold;
            std::vector<const YUInt32*> passing;
            for (size_t i = 0; i < reaching.size(); ++i) {
                if (sums[i] > threshold) passing.push_back(reaching[i]);
            }
            reaching = passing;
            first += cascade.featureCounts[stage];
            if (reaching.empty()) break;
        }
        init();
    }

    // Every feature votes 1 either way and every threshold is 0: all windows pass.
    void passEverything()
    {
        for (HiddenFeature& h : cascade.hidden) h.VoteInside = h.VoteOutside = 1;
        std::fill(cascade.thresholds.begin(), cascade.thresholds.end(), 0);
        init();
    }

    YUInt32 stageSum(const YUInt32* o, YUInt32 first, YUInt32 count) const
    {
        YUInt32 sum = 0;
        for (YUInt32 f = first; f < first + count; ++f)
            sum += y::face::voteOf(classifier->ScaledFeatures[0][f], cascade.hidden[f], o);
        return sum;
    }

    YInt64 windowsOf(YInt32 scaleIndex, const ScanRegion* region) const
    {
        const ScaleInfo& s = classifier->Scales[scaleIndex];
        YInt32 x0 = s.XStart, x1 = s.XEnd, y0 = s.YStart, y1 = s.YEnd;
        if (region != nullptr) {
            x0 = std::max(x0, region->X), x1 = std::min(x1, region->X + region->Width);
            y0 = std::max(y0, region->Y), y1 = std::min(y1, region->Y + region->Height);
        }
        if (x1 <= x0 || y1 <= y0) return 0;
        return YInt64{(x1 - x0 + s.Step - 1) / s.Step} * ((y1 - y0 + s.Step - 1) / s.Step);
    }
};

// Args: scales scanned (0: every scale, 1: scale 1 only).
void calibratedCascade(benchmark::State& state)
{
    Frame frame;
    frame.calibrate();
    const YInt32 scaleCount = state.range(0) == 0 ? frame.classifier->ScaleCount : 1;
    YInt64 windows = 0;
    for (YInt32 k = 0; k < scaleCount; ++k) windows += frame.windowsOf(k, nullptr);
    YInt32 accepted = 0;
    for (auto _ : state) {
        frame.detected.Count = 0;
        FaceCandidate best{};
        for (YInt32 k = scaleCount - 1; k >= 0; --k) {
            if (frame.classifier->Scanner(frame.classifier, k, nullptr, &frame.detected, &best) < 0) fail("scan");
        }
        accepted = frame.detected.Count;
        benchmark::DoNotOptimize(best);
    }
    state.SetItemsProcessed(state.iterations() * windows);
    state.counters["windows/s"] = benchmark::Counter(double(state.iterations() * windows), benchmark::Counter::kIsRate);
    state.counters["windows"] = double(windows);
    state.counters["scales"] = scaleCount;
    state.counters["accepted"] = accepted;
    state.SetLabel("640x480, 2061 features in 20 stages, half the windows pass each stage");
}
BENCHMARK(calibratedCascade)->ArgName("scale1_only")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A 64 x 64 block of scale-1 origins, every window through all 2061 features.
void everyStagePassed(benchmark::State& state)
{
    Frame frame;
    frame.passEverything();
    const ScanRegion region{frame.classifier->Scales[0].XStart + 200, frame.classifier->Scales[0].YStart + 150, 64, 64};
    const YInt64 windows = frame.windowsOf(0, &region);
    for (auto _ : state) {
        frame.detected.Count = 0;
        if (frame.classifier->Scanner(frame.classifier, 0, &region, &frame.detected, nullptr) < 0) fail("scan");
        if (frame.detected.Count != windows) fail("accepting every window");
    }
    state.SetItemsProcessed(state.iterations() * windows);
    state.counters["windows/s"] = benchmark::Counter(double(state.iterations() * windows), benchmark::Counter::kIsRate);
    state.counters["features/s"] = benchmark::Counter(double(state.iterations() * windows * 2061),
                                                      benchmark::Counter::kIsRate);
    state.SetLabel("every window through all 20 stages");
}
BENCHMARK(everyStagePassed)->Unit(benchmark::kMillisecond);

} // namespace
