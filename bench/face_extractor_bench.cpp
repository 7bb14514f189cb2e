// Creating a face extractor, in milliseconds, and the heap bytes one extractor holds.
// The engine creates one per worker thread and per track slot. The Gabor filter banks
// are shared by every extractor alive: the first one builds them (FirstExtractor), the
// others only take a reference (AnotherExtractor). The counters give the bytes that each
// of them adds to the heap: the first with the shared banks, another without.
#include "biometrics/extractors/face/YFaceExtractor.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

// Heap bytes in use, small blocks and mapped ones.
double heapBytesInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// The bytes a new extractor adds to the heap while it lives.
double bytesOfOneExtractor()
{
    const double before = heapBytesInUse();
    HYFaceExtractor extractor = nullptr;
    if (YFaceExtractorCreate(&extractor) < 0) return -1;
    const double held = heapBytesInUse() - before;
    YObjectFree(extractor);
    return held;
}

void createAndFree(benchmark::State& state)
{
    for (auto _ : state) {
        HYFaceExtractor extractor = nullptr;
        if (YFaceExtractorCreate(&extractor) < 0) {
            state.SkipWithError("extractor creation failed");
            break;
        }
        YObjectFree(extractor);
    }
    state.counters["bytes_held"] = bytesOfOneExtractor();
}

void FirstExtractor(benchmark::State& state) { createAndFree(state); }

void AnotherExtractor(benchmark::State& state)
{
    HYFaceExtractor first = nullptr;
    if (YFaceExtractorCreate(&first) < 0) {
        state.SkipWithError("extractor creation failed");
        return;
    }
    createAndFree(state);
    YObjectFree(first);
}

} // namespace

BENCHMARK(FirstExtractor)->Unit(benchmark::kMillisecond);
BENCHMARK(AnotherExtractor)->Unit(benchmark::kMillisecond);
