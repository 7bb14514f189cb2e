// The inner loop of finger and palm matching: one prepared probe sub-record compared
// with one gallery sub-record (a noisy copy of the same finger), per second on one
// core. Fingers of 40 and 80 minutiae with four and eight neighbours, through the
// scalar and the SSE2 similarity kernel, by the current and the older method; a palm
// pair of 1,000 minutiae each by the current method with its minutiae parts.
#include "biometrics/matchers/FingerMatchWorkspace.h"
#include "biometrics/matchers/finger_minutiae_pairs.h" // the tests' record builders

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace y::matchers;

void compareLoop(benchmark::State& state, bool palm, const std::vector<YFingerMinutia>& minutiae,
                 const FingerMatcherParams& params)
{
    const int limit = palm ? YFINGERR_MAX_PALM_COORDINATE : ytest::fingerImageSize - 1;
    const ytest::SavedRecordShape shape{palm, 255, true};
    const std::vector<YByte> probe = ytest::savedMinutiaeRecord(minutiae, shape);
    const std::vector<YByte> gallery = ytest::savedMinutiaeRecord(ytest::noisyCopy(minutiae, 99, limit), shape);
    ytest::WorkspaceHolder workspace = ytest::newWorkspace(palm);
    if (ytest::compareMain(*workspace, probe, gallery, params).result < 0) {
        state.SkipWithError("the comparison failed");
        return;
    }
    ytest::DetailsSlot details(palm ? 65535 : 255);
    for (auto _ : state) {
        compareSubRecords(*workspace, params, 128, 0, 0, true, details.slot);
        benchmark::DoNotOptimize(details.slot.score);
    }
    state.counters["comparisons/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                         benchmark::Counter::kIsRate);
    state.counters["score"] = details.slot.score;
}

// Arguments: minutiae, four neighbours, SSE2 kernel, older method.
void BM_FingerSubRecord(benchmark::State& state)
{
    FingerMatcherParams params = defaultFingerMatcherParams(false);
    params.UseFourNeighbors = state.range(1) != 0 ? Y_TRUE : Y_FALSE;
    params.UseAsm = state.range(2) != 0 ? Y_TRUE : Y_FALSE;
    params.UseOld = state.range(3) != 0 ? Y_TRUE : Y_FALSE;
    compareLoop(state, false, ytest::fingerMinutiae(5, static_cast<int>(state.range(0))), params);
}
BENCHMARK(BM_FingerSubRecord)
    ->ArgNames({"minutiae", "four", "sse2", "older"})
    ->ArgsProduct({{40, 80}, {0, 1}, {0, 1}, {0}})
    ->ArgsProduct({{40, 80}, {0, 1}, {0}, {1}});

void BM_PalmSubRecord(benchmark::State& state)
{
    compareLoop(state, true, ytest::palmMinutiae(6, 1000, 2400), defaultFingerMatcherParams(true));
}
BENCHMARK(BM_PalmSubRecord)->Unit(benchmark::kMillisecond);

} // namespace
