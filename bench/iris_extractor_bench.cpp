// Iris extraction speed on generated eyes of 640 x 480 (the goal: 60 ms an eye with
// UseSnakes on one core): the whole extraction with and without UseSnakes, then each of
// its steps alone on the same eyes, with the step's share of the extraction with
// UseSnakes as the counter "share_%".
#include "biometrics/extractors/finger_iris/IrisEyeImage.h"
#include "biometrics/extractors/finger_iris/IrisExtractorInternal.h"
#include "biometrics/extractors/finger_iris/YIrisExtractor.h"
#include "biometrics/extractors/finger_iris/iris/EncodeIris.h"
#include "biometrics/extractors/finger_iris/iris/FindIrisBoundaries.h"
#include "biometrics/extractors/finger_iris/iris/FindIrisCircles.h"
#include "biometrics/extractors/finger_iris/iris/IrisBoundaries.h"
#include "biometrics/extractors/finger_iris/iris/UnwrapIrisBoundaries.h"
#include "biometrics/extractors/finger_iris/iris/UnwrapIrisCircles.h"
#include "core/YParameters.h"
#include "images/YImageInternal.h"
#include "support/synthetic_eyes.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using namespace y::iris;

constexpr int eyeCount = 8;
constexpr int stripWidth = 256, stripHeight = 32;

// An eye as the extractor takes it, and as its steps see it.
struct Eye {
    HYImage image = nullptr;
    ByteImage full;    // deinterlaced, full resolution
    ByteImage reduced; // by 2
    YIrisRecord found{}; // circles and boundaries on the reduced image
    YIrisRecord scaled{}; // the same in full-resolution pixels
};

IrisSegmentSettings ReducedSettings()
{
    IrisSegmentSettings settings;
    ReduceSearchRanges(settings, 2);
    return settings;
}

std::vector<Eye>& Eyes()
{
    static std::vector<Eye> eyes = [] {
        std::vector<Eye> made(eyeCount);
        for (int i = 0; i < eyeCount; ++i) {
            ytest::SyntheticEyeSpec spec = ytest::RandomEyeSpec(uint64_t(i + 1));
            spec.width = 640;
            spec.height = 480;
            for (double* v : {&spec.irisX, &spec.irisY, &spec.irisRadius, &spec.pupilX, &spec.pupilY, &spec.pupilRadius})
                *v *= 2;
            const ytest::SyntheticEye eye = ytest::MakeSyntheticEye(spec);
            Eye& e = made[std::size_t(i)];
            YImageCreate(ypfGrayscale, 640, 480, 0, 0, 0, &e.image);
            const YImage& fields = *y::images::imageOf(e.image);
            for (YUInt32 y = 0; y < 480; ++y) std::memcpy(y::images::rowOf(fields, 0, y), eye.pixels.data() + y * 640, 640);
            e.full = IrisByteImageOf(e.image);
            DeinterlaceRows(e.full);
            e.reduced = ReduceImage(e.full, 2);
            FindIrisCircles(e.reduced, &e.found, ReducedSettings());
            FindIrisBoundaries(e.reduced, &e.found);
            e.scaled = e.found;
            for (YIrisCircle* c : {&e.scaled.InnerCircle, &e.scaled.OuterCircle}) {
                c->left *= 2;
                c->top *= 2;
                c->width *= 2;
                c->height *= 2;
            }
            ScaleBoundaries(2, e.scaled.Boundaries);
        }
        return made;
    }();
    return eyes;
}

void ExtractOnce(HYIrisExtractor hExtractor, const Eye& eye)
{
    YInt32 status = 0;
    HYIrisRecord hRecord = nullptr;
    YIrisExtractorExtract(hExtractor, eye.image, 0, nullptr, &status, &hRecord);
    YObjectFree(hRecord);
}

// Milliseconds of one extraction with UseSnakes, over every eye once.
double ExtractionMilliseconds()
{
    static const double ms = [] {
        HYIrisExtractor hExtractor = nullptr;
        YIrisExtractorCreate(&hExtractor);
        const auto start = std::chrono::steady_clock::now();
        for (const Eye& eye : Eyes()) ExtractOnce(hExtractor, eye);
        YObjectFree(hExtractor);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / eyeCount;
    }();
    return ms;
}

void extraction(benchmark::State& state)
{
    Eyes(); // made before the timing starts
    HYIrisExtractor hExtractor = nullptr;
    YIrisExtractorCreate(&hExtractor);
    YInt32 snakes = YInt32(state.range(0));
    YObjectSetParameterW(hExtractor, Y_PARAMETER_ID(YIRISEX_PARAMETER_USE_SNAKES, 0, ypcValue), &snakes);
    std::size_t next = 0;
    for (auto _ : state) {
        ExtractOnce(hExtractor, Eyes()[next]);
        next = (next + 1) % eyeCount;
    }
    YObjectFree(hExtractor);
    state.SetItemsProcessed(state.iterations()); // eyes
}
BENCHMARK(extraction)->ArgName("UseSnakes")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// One step over the eyes in turn, with its share of the extraction with UseSnakes.
void RunStep(benchmark::State& state, const std::function<void(Eye&)>& step)
{
    const double total = ExtractionMilliseconds();
    std::size_t next = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        step(Eyes()[next]);
        next = (next + 1) % eyeCount;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.counters["share_%"] = 100 * ms / double(state.iterations()) / total;
}

void stepPrepare(benchmark::State& state)
{
    RunStep(state, [](Eye& eye) {
        ByteImage image = IrisByteImageOf(eye.image);
        DeinterlaceRows(image);
        benchmark::DoNotOptimize(ReduceImage(image, 2).pixels.data());
    });
}
BENCHMARK(stepPrepare)->Unit(benchmark::kMillisecond);

void stepCircleSearch(benchmark::State& state)
{
    RunStep(state, [](Eye& eye) {
        YIrisRecord record{};
        FindIrisCircles(eye.reduced, &record, ReducedSettings());
        benchmark::DoNotOptimize(record.OuterCircle);
    });
}
BENCHMARK(stepCircleSearch)->Unit(benchmark::kMillisecond);

void stepRefinement(benchmark::State& state)
{
    RunStep(state, [](Eye& eye) {
        YIrisRecord record = eye.found;
        FindIrisBoundaries(eye.reduced, &record);
        benchmark::DoNotOptimize(record.Boundaries);
    });
}
BENCHMARK(stepRefinement)->Unit(benchmark::kMillisecond);

void stepUnwrapCurves(benchmark::State& state)
{
    std::vector<uint8_t> pixels(stripWidth * stripHeight), mask(pixels.size());
    RunStep(state, [&](Eye& eye) {
        const ByteImage noMarks(eye.full.width, eye.full.height, 0);
        UnwrapIrisBoundaries(eye.full, &noMarks, eye.scaled.Boundaries, stripWidth, stripHeight, pixels.data(), mask.data());
        benchmark::DoNotOptimize(pixels.data());
    });
}
BENCHMARK(stepUnwrapCurves)->Unit(benchmark::kMillisecond);

void stepUnwrapCircles(benchmark::State& state)
{
    std::vector<uint8_t> pixels(stripWidth * stripHeight), mask(pixels.size());
    RunStep(state, [&](Eye& eye) {
        const ByteImage noMarks(eye.full.width, eye.full.height, 0);
        UnwrapIrisCircles(eye.full, noMarks, eye.scaled.InnerCircle, eye.scaled.OuterCircle, stripWidth, stripHeight,
                          pixels.data(), mask.data());
        benchmark::DoNotOptimize(pixels.data());
    });
}
BENCHMARK(stepUnwrapCircles)->Unit(benchmark::kMillisecond);

void stepEncode(benchmark::State& state)
{
    std::vector<uint8_t> pixels(stripWidth * stripHeight), mask(pixels.size());
    RunStep(state, [&](Eye& eye) {
        const ByteImage noMarks(eye.full.width, eye.full.height, 0);
        UnwrapIrisCircles(eye.full, noMarks, eye.scaled.InnerCircle, eye.scaled.OuterCircle, stripWidth, stripHeight,
                          pixels.data(), mask.data());
        benchmark::DoNotOptimize(EncodeIrisStrip(pixels.data(), mask.data(), stripWidth, stripHeight).full.data());
    });
}
BENCHMARK(stepEncode)->Unit(benchmark::kMillisecond);

} // namespace
