// Finger extraction speed on generated 500 x 500 prints at 500 ppi (the goal: 150 ms a
// print at the Large template size with qualities, on one core): the whole extraction
// at Large with qualities and at Small without, an update of a record from another
// impression, then each step of the Large extraction alone on the same prints, with
// its share of the whole as the counter "share_%"; and the generalisation of 3 and of
// 10 records of one finger.
#include "biometrics/extractors/finger_iris/FingerCropPlan.h"
#include "biometrics/extractors/finger_iris/FingerExtractorInternal.h"
#include "biometrics/extractors/finger_iris/finger/FingerPasses.h"
#include "biometrics/extractors/finger_iris/finger/RecordQualities.h"
#include "biometrics/templates/FingerRecordInternal.h"
#include "core/YParameters.h"
#include "images/YImageInternal.h"
#include "support/generated_fingers.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace y::finger;

constexpr int printCount = 4;

struct ObjectFree {
    void operator()(HYObject h) const { YObjectFree(h); }
};
using Object = std::unique_ptr<YObject, ObjectFree>;

// A 500-ppi impression as the extractor takes it, with a copy of its pixels to put
// back: the extraction hands the binarised print back in the image.
struct Print {
    Object image;
    std::vector<YByte> pixels;
    Object record;      // extracted at the defaults
    Object otherImage;  // another impression of the same finger, for updates

    void restore() const
    {
        const YImage& fields = *y::images::imageOf(image.get());
        for (YUInt32 y = 0; y < fields.height; ++y)
            std::memcpy(y::images::rowOf(fields, 0, y), &pixels[size_t(y) * fields.width], fields.width);
    }
};

Object imageOf(const ytest::Impression& impression)
{
    HYImage hImage = nullptr;
    YImageCreate(ypfGrayscale, YUInt32(impression.width), YUInt32(impression.height), 0, YSingle(impression.resolution),
                 YSingle(impression.resolution), &hImage);
    const YImage& fields = *y::images::imageOf(hImage);
    for (YUInt32 y = 0; y < fields.height; ++y)
        std::memcpy(y::images::rowOf(fields, 0, y), &impression.pixels[size_t(y) * fields.width], fields.width);
    return Object(hImage);
}

Object defaultExtractor()
{
    HYFingerExtractor hExtractor = nullptr;
    YFingerExtractorCreate(&hExtractor);
    return Object(hExtractor);
}

Object extract(HYFingerExtractor hExtractor, HYImage hImage)
{
    YExtractionStatus status = yesNone;
    HYFingerRecord hRecord = nullptr;
    YFingerExtractorExtract(hExtractor, hImage, 1, 0, &status, &hRecord);
    return Object(hRecord);
}

// The first impression of four generated fingers (arch, loop, whorl, arch), each with
// its record and its second impression.
const std::vector<Print>& Prints()
{
    static const std::vector<Print> prints = [] {
        std::vector<Print> made;
        const Object extractor = defaultExtractor();
        for (int finger = 0; finger < printCount; ++finger) {
            const ytest::SyntheticPrint& print = ytest::GeneratedFingerPrint(finger);
            const ytest::Impression first = ytest::MakeImpression(print, ytest::GeneratedImpressionSettings(finger, 0));
            const ytest::Impression second = ytest::MakeImpression(print, ytest::GeneratedImpressionSettings(finger, 1));
            Print p{imageOf(first), first.pixels, nullptr, imageOf(second)};
            p.record = extract(extractor.get(), p.image.get());
            p.restore();
            made.push_back(std::move(p));
        }
        return made;
    }();
    return prints;
}

template <typename T>
void set(HYObject hExtractor, YUInt32 id, T value)
{
    YObjectSetParameterW(hExtractor, id, &value);
}

void ExtractOnce(HYFingerExtractor hExtractor, const Print& print)
{
    print.restore();
    benchmark::DoNotOptimize(extract(hExtractor, print.image.get()).get());
}

// Milliseconds of one extraction at the defaults (Large, with qualities), over the
// prints once.
double ExtractionMilliseconds()
{
    static const double ms = [] {
        const Object extractor = defaultExtractor();
        const auto start = std::chrono::steady_clock::now();
        for (const Print& print : Prints()) ExtractOnce(extractor.get(), print);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / printCount;
    }();
    return ms;
}

void extractLargeWithQualities(benchmark::State& state)
{
    Prints();
    const Object extractor = defaultExtractor();
    size_t next = 0;
    for (auto _ : state) {
        ExtractOnce(extractor.get(), Prints()[next]);
        next = (next + 1) % printCount;
    }
    state.SetItemsProcessed(state.iterations()); // prints
}
BENCHMARK(extractLargeWithQualities)->Unit(benchmark::kMillisecond);

void extractSmallWithoutQualities(benchmark::State& state)
{
    Prints();
    const Object extractor = defaultExtractor();
    set<YInt32>(extractor.get(), YFINGEREX_PARAMETER_TEMPLATE_SIZE, YFINGEREX_TEMPLATE_SIZE_SMALL);
    set<YBool>(extractor.get(), YFINGEREX_PARAMETER_USE_QUALITY, Y_FALSE);
    set<YBool>(extractor.get(), YFINGEREX_PARAMETER_USE_SUB_RECORD_QUALITIES, Y_FALSE);
    size_t next = 0;
    for (auto _ : state) {
        ExtractOnce(extractor.get(), Prints()[next]);
        next = (next + 1) % printCount;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(extractSmallWithoutQualities)->Unit(benchmark::kMillisecond);

// A copy of each print's record updated from the finger's second impression (the
// image is handed back binarised each time, which an update reads as well).
void update(benchmark::State& state)
{
    Prints();
    const Object extractor = defaultExtractor();
    size_t next = 0;
    for (auto _ : state) {
        const Print& print = Prints()[next];
        HYFingerRecord hClone = nullptr;
        YFingerRecordClone(print.record.get(), &hClone);
        const Object clone(hClone);
        if (YFingerExtractorUpdateRecord(extractor.get(), print.otherImage.get(), hClone) < 0)
            return state.SkipWithError("update failed");
        next = (next + 1) % printCount;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(update)->Unit(benchmark::kMillisecond);

// One step of the Large extraction over the prints in turn, with its share of the whole.
void RunStep(benchmark::State& state, const std::function<void(const Print&)>& step)
{
    const double total = ExtractionMilliseconds();
    size_t next = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        step(Prints()[next]);
        next = (next + 1) % printCount;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.counters["share_%"] = 100 * ms / double(state.iterations()) / total;
}

const FingerExtractor& defaults()
{
    static const Object extractor = defaultExtractor();
    return *fingerExtractorOf(extractor.get());
}

struct Source {
    const YImage* image;
    CropPlan plan;
};

Source sourceOf(const Print& print)
{
    const YImage& image = *y::images::imageOf(print.image.get());
    const YByte* pixels = static_cast<const YByte*>(image.planes[0]);
    const CropPlan plan = PlanFingerCrop(defaults(), YInt32(image.width), YInt32(image.height), YInt32(image.stride),
                                         pixels, 500, 500, nullptr);
    return {&image, plan};
}

void resample(const Source& source, const ProcessingGeometry& geometry, y::ridges::RowImage& rows)
{
    rows.allocate(geometry.pw, geometry.ph);
    ResampleToProcessing(source.plan.crop, YInt32(source.image->stride), static_cast<const YByte*>(source.image->planes[0]),
                         geometry.pw, geometry.ph, rows.rows());
}

Object passRecord(YInt32 mask)
{
    HYFingerRecord hRecord = nullptr;
    YFingerRecordCreate(500, 500, 500, 500, 0, &hRecord);
    YFingerRecord& record = *y::templates::fingerRecordOf(hRecord);
    record.cbeffProductType = 256;
    record.subRecordFlags = mask;
    record.minutiaFormat = yfmfCurvature | yfmfG;
    YFingerRecordSetRidgeCountsType(hRecord, yfrctEightNeighbors);
    return Object(hRecord);
}

PassArguments passArguments(const ProcessingGeometry& geometry, y::ridges::RowImage& rows, HYFingerRecord hRecord,
                            YInt32 limit)
{
    const FingerExtractor& ex = defaults();
    return {geometry.pw, geometry.ph, rows.rows(), false, y::templates::fingerRecordOf(hRecord), false, true,
            ex.MaxMinutiaCount, ex.MaxCoreCount, ex.MaxDeltaCount, ex.MaxDoubleCoreCount, limit, limit, 0};
}

void stepCropAndResample(benchmark::State& state)
{
    RunStep(state, [](const Print& print) {
        const Source source = sourceOf(print);
        y::ridges::RowImage normal, light;
        resample(source, source.plan.normal, normal);
        resample(source, source.plan.light, light);
        benchmark::DoNotOptimize(normal.rows());
    });
}
BENCHMARK(stepCropAndResample)->Unit(benchmark::kMillisecond);

void stepNormalPass(benchmark::State& state)
{
    RunStep(state, [](const Print& print) {
        const Source source = sourceOf(print);
        y::ridges::RowImage normal;
        resample(source, source.plan.normal, normal);
        const Object record = passRecord(31);
        ExtractFingerCore(passArguments(source.plan.normal, normal, record.get(), source.plan.limit), defaults().Params);
    });
}
BENCHMARK(stepNormalPass)->Unit(benchmark::kMillisecond);

void stepLightPass(benchmark::State& state)
{
    RunStep(state, [](const Print& print) {
        const Source source = sourceOf(print);
        y::ridges::RowImage light;
        resample(source, source.plan.light, light);
        const Object record = passRecord(1);
        PassArguments arguments = passArguments(source.plan.light, light, record.get(), source.plan.limit / 2);
        arguments.wantSingularPoints = false;
        ExtractFingerLightCore(arguments, defaults().LightParams);
    });
}
BENCHMARK(stepLightPass)->Unit(benchmark::kMillisecond);

// The self-comparison of the print's six sub-records and the qualities from it.
void stepQualities(benchmark::State& state)
{
    const QualitySettings settings;
    RunStep(state, [&](const Print& print) {
        HYFingerRecord hClone = nullptr;
        YFingerRecordClone(print.record.get(), &hClone);
        const Object clone(hClone);
        ComputeRecordQualities(hClone, settings);
    });
}
BENCHMARK(stepQualities)->Unit(benchmark::kMillisecond);

// Ten impressions of one finger (the loop), turned and shifted within the scanner's
// range, extracted at the defaults.
const std::vector<Object>& OneFingersRecords()
{
    static const std::vector<Object> records = [] {
        std::vector<Object> made;
        const Object extractor = defaultExtractor();
        const ytest::SyntheticPrint& print = ytest::GeneratedFingerPrint(1);
        for (int i = 0; i < 10; ++i) {
            ytest::ImpressionSettings settings = ytest::GeneratedImpressionSettings(1, i % 3);
            settings.seed = uint64_t(9000 + i);
            settings.rotationDegrees = 3.0 * (i % 5) - 6;
            settings.shiftX = 5.0 * (i % 4) - 8;
            const Object image = imageOf(ytest::MakeImpression(print, settings));
            made.push_back(extract(extractor.get(), image.get()));
        }
        return made;
    }();
    return records;
}

void generalize(benchmark::State& state)
{
    const Object extractor = defaultExtractor();
    std::vector<HYFingerRecord> handles;
    for (const Object& record : OneFingersRecords()) handles.push_back(record.get());
    const YInt32 count = YInt32(state.range(0));
    YExtractionStatus status = yesNone;
    for (auto _ : state) {
        YInt32 base = -1;
        HYFingerRecord hMade = nullptr;
        YFingerExtractorGeneralizeEx(extractor.get(), count, handles.data(), &status, &base, &hMade);
        const Object made(hMade);
    }
    if (status != YExtractionStatus(YFINGEREX_STATUS_EXTRACTED)) state.SkipWithError("the records did not generalise");
}
BENCHMARK(generalize)->ArgName("records")->Arg(3)->Arg(10)->Unit(benchmark::kMillisecond);

} // namespace
