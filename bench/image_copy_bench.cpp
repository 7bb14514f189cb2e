// The host image factory's copy of a 1920×1080 RGB camera frame (a new image, one
// converter, a row copy per row) beside a plain memcpy of the same bytes into memory
// allocated per frame, and the in-place horizontal mirror that the device manager applies
// to mirrored cameras.
#include "images/YImageCopy.h"
#include "images/YImageFlip.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr YUInt32 frameWidth = 1920;
constexpr YUInt32 frameHeight = 1080;
constexpr YUInt32 rowBytes = frameWidth * 3;

std::vector<YByte> cameraFrame()
{
    std::vector<YByte> frame(size_t{rowBytes} * frameHeight);
    std::mt19937 random(11);
    for (YByte& b : frame) b = static_cast<YByte>(random());
    return frame;
}

void reportFrames(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * rowBytes * frameHeight);
    state.SetLabel("1920x1080 RGB");
}

void factoryCopy(benchmark::State& state)
{
    const std::vector<YByte> frame = cameraFrame();
    for (auto _ : state) {
        HYImage image = nullptr;
        if (YImageCreateFromData(ypfRgb, frameWidth, frameHeight, 0, 0, 0, rowBytes, frame.data(), &image) < 0) {
            state.SkipWithError("YImageCreateFromData failed");
            break;
        }
        benchmark::DoNotOptimize(image);
        YObjectFree(image);
    }
    reportFrames(state);
}
BENCHMARK(factoryCopy)->Unit(benchmark::kMicrosecond);

void plainMemcpy(benchmark::State& state)
{
    const std::vector<YByte> frame = cameraFrame();
    for (auto _ : state) {
        // A block per frame, as the factory allocates one per image.
        void* copy = std::malloc(frame.size());
        std::memcpy(copy, frame.data(), frame.size());
        benchmark::DoNotOptimize(copy);
        std::free(copy);
    }
    reportFrames(state);
}
BENCHMARK(plainMemcpy)->Unit(benchmark::kMicrosecond);

void horizontalMirror(benchmark::State& state)
{
    const std::vector<YByte> frame = cameraFrame();
    HYImage image = nullptr;
    if (YImageCreateFromData(ypfRgb, frameWidth, frameHeight, 0, 0, 0, rowBytes, frame.data(), &image) < 0) {
        state.SkipWithError("YImageCreateFromData failed");
        return;
    }
    for (auto _ : state) {
        YImageFlipHorizontally(image);
        benchmark::ClobberMemory();
    }
    YObjectFree(image);
    reportFrames(state);
}
BENCHMARK(horizontalMirror)->Unit(benchmark::kMicrosecond);

} // namespace
