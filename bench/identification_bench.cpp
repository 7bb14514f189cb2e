// Identification speed of the surveillance engine: one face's identification against
// the whole watch list, as an identification thread runs it (the probe saved once,
// then one comparison per watch-list template under the list's lock), for a Medium
// probe (5 blocks) against 10,000 and 100,000 Medium templates, mostly impostors, with
// 1 and 2 identification threads. The list's lock is held for a whole identification,
// so a second thread adds no identifications per second; the figures show it. Also the
// time to fill a watch list with 100,000 templates.
#include "biometrics/matchers/face_blocks.h" // the tests' block and record builders
#include "biometrics/matchers/YMatcher.h"
#include "biometrics/templates/YFaceTemplate.h"
#include "core/YObject.h"
#include "surveillance/WatchList.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace ytest;

constexpr int kMediumBlocks = 5;
constexpr size_t kBlockPool = 64;

// Distinct impostor blocks from which the gallery's records are composed: a comparison
// costs the same whatever the bits, and the pool keeps the set-up quick.
const std::vector<Bytes>& impostorBlocks()
{
    static const std::vector<Bytes> blocks = [] {
        std::vector<Bytes> pool;
        for (size_t index = 0; index < kBlockPool; ++index)
            pool.push_back(randomBlock(extractorBlockSize, static_cast<uint32_t>(100 + index)));
        return pool;
    }();
    return blocks;
}

const Bytes& probeBlock()
{
    static const Bytes block = randomBlock(extractorBlockSize, 7);
    return block;
}

Bytes mediumTemplateOf(const std::vector<Bytes>& blocks) { return templateOf({recordOf(blocks)}); }

// The gallery template number index: one in a thousand matches the probe.
Bytes galleryTemplate(size_t index)
{
    std::vector<Bytes> blocks;
    for (int block = 0; block < kMediumBlocks; ++block) {
        if (index % 1000 == 0)
            blocks.push_back(blockAgreeingOn(probeBlock(), 10106));
        else
            blocks.push_back(impostorBlocks()[(index * 7 + static_cast<size_t>(block) * 13) % kBlockPool]);
    }
    return mediumTemplateOf(blocks);
}

void fill(WatchList& list, const std::vector<Bytes>& templates)
{
    for (size_t index = 0; index < templates.size(); ++index)
        WatchListAdd(&list, templates[index].data(), savedSize(templates[index]), reinterpret_cast<void*>(index + 1));
}

std::vector<Bytes> galleryTemplates(size_t count)
{
    std::vector<Bytes> templates;
    templates.reserve(count);
    for (size_t index = 0; index < count; ++index) templates.push_back(galleryTemplate(index));
    return templates;
}

// One watch list at a time: 100,000 Medium templates take over a gigabyte.
std::unique_ptr<WatchList> sharedList;
size_t sharedListSize = 0;

WatchList& watchListOf(size_t count)
{
    if (sharedListSize != count) {
        sharedList.reset();
        sharedList = std::make_unique<WatchList>();
        fill(*sharedList, galleryTemplates(count));
        sharedListSize = count;
    }
    return *sharedList;
}

// Args: watch-list templates. Threads: identification threads, each with its matcher.
void identifyAgainstWatchList(benchmark::State& state)
{
    const size_t count = static_cast<size_t>(state.range(0));
    static WatchList* list = nullptr;
    if (state.thread_index() == 0) list = &watchListOf(count);

    HYMatcher matcher = nullptr;
    HYFaceTemplate probe = nullptr;
    const Bytes saved = mediumTemplateOf(std::vector<Bytes>(kMediumBlocks, probeBlock()));
    if (YMatcherCreate(&matcher) < 0 ||
        YFaceTemplateCreateFromMemory(saved.data(), saved.size(), 0, nullptr, &probe) < 0) {
        state.SkipWithError("no matcher or probe");
        return;
    }
    YsedMatch matches[10];
    YInt32 found = 0;
    for (auto _ : state) {
        WatchListIdentify(list, matcher, probe, 10, matches, &found);
        benchmark::DoNotOptimize(found);
    }
    YObjectFree(probe);
    YObjectFree(matcher);
    state.SetItemsProcessed(state.iterations()); // identifications
    state.counters["comparisons"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(count),
                           benchmark::Counter::kIsRate);
    state.counters["matches"] = benchmark::Counter(found, benchmark::Counter::kAvgThreads);
}
BENCHMARK(identifyAgainstWatchList)
    ->ArgName("templates")
    ->Arg(10000)
    ->Arg(100000)
    ->Threads(1)
    ->Threads(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Filling an empty watch list with 100,000 Medium templates (each copied).
void addTemplates(benchmark::State& state)
{
    sharedList.reset();
    sharedListSize = 0;
    const std::vector<Bytes> templates = galleryTemplates(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        auto list = std::make_unique<WatchList>();
        fill(*list, templates);
        benchmark::DoNotOptimize(list.get());
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0)); // templates added
}
BENCHMARK(addTemplates)->ArgName("templates")->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
