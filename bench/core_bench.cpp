// Costs of the calls that run on every public entry and every list append.
#include "core/YErrors.h"
#include "core/YList.h"

#include <benchmark/benchmark.h>

namespace {

void errorClearWithoutRecord(benchmark::State& state)
{
    YErrorClear();
    for (auto _ : state) benchmark::DoNotOptimize(YErrorClear());
}
BENCHMARK(errorClearWithoutRecord);

void listAppend(benchmark::State& state)
{
    const auto count = static_cast<YInt32>(state.range(0));
    for (auto _ : state) {
        YList list;
        Y_LIST_INIT(list, YInt32, 0);
        for (YInt32 i = 0; i < count; ++i) Y_LIST_ADD(list, YInt32, &i);
        benchmark::DoNotOptimize(list.Items);
        YListFree(&list);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(listAppend)->Arg(16)->Arg(1024)->Arg(65536);

} // namespace
