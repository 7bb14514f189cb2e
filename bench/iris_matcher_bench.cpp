// Iris matching speed: iris record comparisons per second on one core through the
// iris record matcher's next, at each speed (Low with the radial search, Medium,
// High), for a genuine gallery (the probe turned by two coarse steps with 20 % of its
// bits flipped) and an impostor (independent codes). The probe's rotated codes are
// built once by the start, as in an identification; the rotation searched is the
// default (MaximalRotation 10). And iris template comparisons per second through the
// iris template matcher: a probe of one eye, or of both eyes, against the same eyes
// seen again, at the default speed.
#include "biometrics/matchers/YIrisMatcher.h"
#include "biometrics/matchers/YirissMatcher.h"
#include "core/YParameters.h"
#include "biometrics/matchers/iris_codes.h" // the tests' code and record builders

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace ytest;

// Args: speed (0, 128, 256), genuine (1) or impostor (0).
void recordComparisons(benchmark::State& state)
{
    const auto speed = static_cast<YInt32>(state.range(0));
    const bool genuine = state.range(1) != 0;
    const IrisCodes probeCodes = randomIrisCodes(1);
    const Bytes probe = irisRecordOf(probeCodes);
    const Bytes gallery = irisRecordOf(genuine ? genuineCodes(probeCodes, 2, 0.2, 3) : randomIrisCodes(2));

    HYIrisMatcher matcher = nullptr;
    YIrisMatcherCreate(&matcher);
    YObjectSetParameterW(matcher, Y_PARAMETER_ID(YIRISM_PARAMETER_MATCHING_SPEED, 0, 0), &speed);
    YIrisMatcherIdentifyStart(matcher, probe.data(), savedSize(probe), nullptr);
    YInt32 score = 0;
    for (auto _ : state) {
        YIrisMatcherIdentifyNext(matcher, gallery.data(), savedSize(gallery), nullptr, &score);
        benchmark::DoNotOptimize(score);
    }
    YIrisMatcherIdentifyEnd(matcher);
    YObjectFree(matcher);
    state.SetItemsProcessed(state.iterations()); // record comparisons
    state.counters["score"] = score;
}

void comparisonArguments(benchmark::internal::Benchmark* bench)
{
    bench->ArgNames({"speed", "genuine"});
    for (int speed : {YIRISM_MATCHING_SPEED_LOW, YIRISM_MATCHING_SPEED_MEDIUM, YIRISM_MATCHING_SPEED_HIGH})
        for (int genuine : {1, 0}) bench->Args({speed, genuine});
}
BENCHMARK(recordComparisons)->Apply(comparisonArguments);

// Args: records per template (1: the left eye; 2: both eyes, filed by eye).
void templateComparisons(benchmark::State& state)
{
    const bool bothEyes = state.range(0) == 2;
    const IrisCodes left = randomIrisCodes(1);
    const IrisCodes right = randomIrisCodes(2);
    std::vector<Bytes> probeRecords = {irisRecordOf(left, 0x0501, 1)};
    std::vector<Bytes> galleryRecords = {irisRecordOf(genuineCodes(left, 2, 0.2, 3), 0x0501, 1)};
    if (bothEyes) {
        probeRecords.push_back(irisRecordOf(right, 0x0501, 2));
        galleryRecords.push_back(irisRecordOf(genuineCodes(right, -1, 0.2, 4), 0x0501, 2));
    }
    const Bytes probe = irisTemplate(probeRecords);
    const Bytes gallery = irisTemplate(galleryRecords);

    HYirissMatcher matcher = nullptr;
    YirissMatcherCreate(&matcher);
    YirissMatcherIdentifyStart(matcher, probe.data(), savedSize(probe), nullptr);
    YInt32 score = 0;
    for (auto _ : state) {
        YirissMatcherIdentifyNext(matcher, gallery.data(), savedSize(gallery), nullptr, &score);
        benchmark::DoNotOptimize(score);
    }
    YirissMatcherIdentifyEnd(matcher);
    YObjectFree(matcher);
    state.SetItemsProcessed(state.iterations()); // template comparisons
    state.counters["score"] = score;
}
BENCHMARK(templateComparisons)->ArgName("records")->Arg(1)->Arg(2);

} // namespace
