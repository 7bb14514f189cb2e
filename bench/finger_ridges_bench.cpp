// The ridge engine's windowed operations on a 500 x 500 synthetic print at several radii:
// running sums make the time per pixel (the "s/pixel" counter) independent of the
// radius.
#include "biometrics/extractors/finger_iris/ridges/BoxMean.h"
#include "biometrics/extractors/finger_iris/ridges/FilterByOrientations.h"
#include "biometrics/extractors/finger_iris/ridges/NormalizeContrast.h"
#include "support/synthetic_prints.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

using namespace y::ridges;

constexpr int side = 500;

// The grey impression of the shared loop print, as a row image.
YResult loadPrint(RowImage& image)
{
    static const ytest::Impression impression = ytest::MakeImpression(
        ytest::SharedSyntheticPrint(ytest::PrintPattern::Loop), ytest::ImpressionSettings{});
    Y_RETURN_IF_FAILED(image.allocate(side, side));
    for (int y = 0; y < side; ++y) std::memcpy(image[y], &impression.pixels[size_t(y) * side], side);
    return 0;
}

void report(benchmark::State& state)
{
    state.counters["s/pixel"] =
        benchmark::Counter(double(side) * side, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel("500x500 r " + std::to_string(state.range(0)));
}

void BM_BoxMean(benchmark::State& state)
{
    RowImage image;
    if (loadPrint(image) < 0) return state.SkipWithError("no print");
    for (auto _ : state) {
        if (BoxMean(side, side, image.rows(), YInt32(state.range(0))) < 0) return state.SkipWithError("BoxMean failed");
        benchmark::ClobberMemory();
    }
    report(state);
}

void BM_NormalizeContrast(benchmark::State& state)
{
    RowImage input, smoothed;
    if (loadPrint(input) < 0 || loadPrint(smoothed) < 0 || BoxMean(side, side, smoothed.rows(), 4) < 0)
        return state.SkipWithError("no print");
    for (auto _ : state) {
        if (NormalizeContrast(side, side, input.rows(), smoothed.rows(), YInt32(state.range(0))) < 0)
            return state.SkipWithError("NormalizeContrast failed");
        benchmark::ClobberMemory();
    }
    report(state);
}

// One pass of the orientation filtering: the orientations' window sums keep the cost
// per pixel independent of the radius.
void BM_FilterByOrientations(benchmark::State& state)
{
    RowImage image;
    if (loadPrint(image) < 0) return state.SkipWithError("no print");
    for (auto _ : state) {
        if (FilterByOrientations(side, side, image.rows(), YInt32(state.range(0)), 1, false) < 0)
            return state.SkipWithError("FilterByOrientations failed");
        benchmark::ClobberMemory();
    }
    report(state);
}

BENCHMARK(BM_BoxMean)->Arg(4)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NormalizeContrast)->Arg(4)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FilterByOrientations)->Arg(4)->Arg(12)->Arg(48)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// Making one 500 x 500 print with its truth (the test data's own cost; goal under 0.5 s).
void BM_SyntheticPrint(benchmark::State& state)
{
    ytest::PrintSettings settings;
    settings.pattern = ytest::PrintPattern(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(ytest::MakeSyntheticPrint(settings).minutiae.size());
}

BENCHMARK(BM_SyntheticPrint)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace
