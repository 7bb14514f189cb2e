// The face extractor's image filters and its padded integral image on VGA (640x480) and
// full-HD (1920x1080) frames. The box mean and the local normalisation run at radius 2
// and 128: their running sums make the time independent of the radius. The local
// histogram equalisation grows with 2r+1 and runs at the photometric default of 4, as
// does the self-quotient image.
#include "biometrics/extractors/face/imaging/BoxMeanFilter.h"
#include "biometrics/extractors/face/imaging/ContrastStretch.h"
#include "biometrics/extractors/face/imaging/IntegralImage.h"
#include "biometrics/extractors/face/imaging/LocalHistEqualize.h"
#include "biometrics/extractors/face/imaging/LocalNormalize.h"
#include "biometrics/extractors/face/imaging/SelfQuotientEqualize.h"
#include "images/YImageCopy.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

// A frame of random grey levels, packed.
std::vector<YByte> frame(YInt32 width, YInt32 height)
{
    std::vector<YByte> pixels(size_t(width) * height);
    std::mt19937 random(5);
    for (YByte& pixel : pixels) pixel = static_cast<YByte>(random());
    return pixels;
}

YInt32 widthOf(const benchmark::State& state) { return YInt32(state.range(0)); }
YInt32 heightOf(const benchmark::State& state) { return YInt32(state.range(1)); }

void report(benchmark::State& state, bool withRadius)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * widthOf(state) * heightOf(state));
    std::string label = std::to_string(widthOf(state)) + "x" + std::to_string(heightOf(state));
    if (withRadius) label += " r " + std::to_string(state.range(2));
    state.SetLabel(label);
}

// Runs filter(destination, width, height, source) over a random frame.
template <typename Filter>
void runFilter(benchmark::State& state, bool withRadius, Filter filter)
{
    std::vector<YByte> source = frame(widthOf(state), heightOf(state));
    BytePlane destination;
    if (BytePlaneAlloc(&destination, widthOf(state), heightOf(state)) < 0) {
        state.SkipWithError("no memory for the destination");
        return;
    }
    for (auto _ : state) {
        if (filter(destination, widthOf(state), heightOf(state), source.data()) < 0) {
            state.SkipWithError("the filter failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    BytePlaneFree(&destination);
    report(state, withRadius);
}

void integralImage(benchmark::State& state)
{
    const std::vector<YByte> pixels = frame(widthOf(state), heightOf(state));
    HYImage image = nullptr;
    if (YImageCreateFromData(ypfGrayscale, widthOf(state), heightOf(state), 0, 0, 0, widthOf(state), pixels.data(),
                             &image) < 0) {
        state.SkipWithError("YImageCreateFromData failed");
        return;
    }
    // The detector's margins: a third of each side.
    const YInt32 marginX = YInt32(0.33 * widthOf(state) + 0.5);
    const YInt32 marginY = YInt32(0.33 * heightOf(state) + 0.5);
    for (auto _ : state) {
        YUInt32* integral = nullptr;
        if (IntegralImageCreate(image, marginX, marginY, &integral) < 0) {
            state.SkipWithError("IntegralImageCreate failed");
            break;
        }
        benchmark::DoNotOptimize(integral);
        IntegralImageFree(integral);
    }
    YObjectFree(image);
    report(state, false);
}

void boxMean(benchmark::State& state)
{
    const YInt32 radius = YInt32(state.range(2));
    runFilter(state, true, [radius](BytePlane& out, YInt32 width, YInt32 height, YByte* source) {
        return BoxMeanFilter(width, height, source, out.Pixels, radius);
    });
}

void contrastStretch(benchmark::State& state)
{
    runFilter(state, false, [](BytePlane& out, YInt32 width, YInt32 height, YByte* source) {
        return ContrastStretch(&out, width, height, source, 1);
    });
}

void localNormalize(benchmark::State& state)
{
    const YInt32 radius = YInt32(state.range(2));
    runFilter(state, true, [radius](BytePlane& out, YInt32 width, YInt32 height, YByte* source) {
        return LocalNormalize(&out, width, height, source, radius, 128, 128);
    });
}

void localHistEqualize(benchmark::State& state)
{
    const YInt32 radius = YInt32(state.range(2));
    runFilter(state, true, [radius](BytePlane& out, YInt32 width, YInt32 height, YByte* source) {
        return LocalHistEqualize(&out, width, height, source, radius);
    });
}

void selfQuotientEqualize(benchmark::State& state)
{
    const YInt32 radius = YInt32(state.range(2));
    runFilter(state, true, [radius](BytePlane& out, YInt32 width, YInt32 height, YByte* source) {
        return SelfQuotientEqualize(&out, width, height, source, radius);
    });
}

void frames(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Args({640, 480})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
}

void framesAndRadii(benchmark::internal::Benchmark* benchmark, std::initializer_list<int64_t> radii)
{
    for (int64_t radius : radii) benchmark->Args({640, 480, radius})->Args({1920, 1080, radius});
    benchmark->Unit(benchmark::kMillisecond);
}

BENCHMARK(integralImage)->Apply(frames);
BENCHMARK(boxMean)->Apply([](auto* b) { framesAndRadii(b, {2, 128}); });
BENCHMARK(contrastStretch)->Apply(frames);
BENCHMARK(localNormalize)->Apply([](auto* b) { framesAndRadii(b, {2, 128}); });
BENCHMARK(localHistEqualize)->Apply([](auto* b) { framesAndRadii(b, {4}); });
BENCHMARK(selfQuotientEqualize)->Apply([](auto* b) { framesAndRadii(b, {4}); });

} // namespace
