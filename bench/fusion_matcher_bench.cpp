// Fusion matching speed: template comparisons per second on one core through the
// fusion matcher's identification, as the surveillance engine runs it for every
// watch-list template. Face-only templates (one record of 1 or 5 blocks, a genuine
// gallery) through the fusion matcher beside the face template matcher alone on the
// same templates, so that the fusion's own overhead shows; and a probe with two
// fingers, a face and an iris against the same person seen again.
#include "biometrics/matchers/YMatcher.h"
#include "biometrics/matchers/YfacesMatcher.h"
#include "biometrics/matchers/fusion_templates.h" // the tests' template builders
#include "core/YParameters.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace ytest;

// Agreeing bits of the gallery's blocks with the probe's: a match (about 0.8).
Bytes faceTemplateOfBlocks(const Bytes& block, int blockCount)
{
    return templateOf({recordOf(std::vector<Bytes>(static_cast<size_t>(blockCount), block))});
}

struct FaceTemplates {
    Bytes probe;
    Bytes gallery;
};

FaceTemplates faceTemplates(int blockCount)
{
    const Bytes block = randomBlock(extractorBlockSize, 1);
    return {faceTemplateOfBlocks(block, blockCount),
            faceTemplateOfBlocks(blockAgreeingOn(block, faceBits080), blockCount)};
}

void fusionLoop(benchmark::State& state, const Bytes& probe, const Bytes& gallery)
{
    HYMatcher matcher = nullptr;
    if (YMatcherCreate(&matcher) < 0 || YMatcherIdentifyStart(matcher, probe.data(), savedSize(probe), nullptr) < 0) {
        state.SkipWithError("the identification did not start");
        YObjectFree(matcher);
        return;
    }
    YInt32 score = 0;
    for (auto _ : state) {
        YMatcherIdentifyNext(matcher, gallery.data(), savedSize(gallery), nullptr, &score);
        benchmark::DoNotOptimize(score);
    }
    YMatcherIdentifyEnd(matcher);
    YObjectFree(matcher);
    state.SetItemsProcessed(state.iterations()); // template comparisons
    state.counters["score"] = score;
}

// Args: blocks per face record.
void fusionFaceOnly(benchmark::State& state)
{
    const FaceTemplates templates = faceTemplates(static_cast<int>(state.range(0)));
    fusionLoop(state, templates.probe, templates.gallery);
}
BENCHMARK(fusionFaceOnly)->ArgName("blocks")->Arg(1)->Arg(5);

// The same comparisons through the face template matcher alone, its threshold 0 as
// inside the fusion matcher.
void facesMatcherAlone(benchmark::State& state)
{
    const FaceTemplates templates = faceTemplates(static_cast<int>(state.range(0)));
    HYfacesMatcher matcher = nullptr;
    const YDouble threshold = 0.0;
    YfacesMatcherCreate(&matcher);
    YObjectSetParameterW(matcher, Y_PARAMETER_ID(YFACESM_PARAMETER_MATCHING_THRESHOLD, 0, 0), &threshold);
    YfacesMatcherIdentifyStart(matcher, templates.probe.data(), savedSize(templates.probe), nullptr);
    YDouble score = 0.0;
    for (auto _ : state) {
        YfacesMatcherIdentifyNext(matcher, templates.gallery.data(), savedSize(templates.gallery), nullptr, &score);
        benchmark::DoNotOptimize(score);
    }
    YfacesMatcherIdentifyEnd(matcher);
    YObjectFree(matcher);
    state.SetItemsProcessed(state.iterations()); // template comparisons
}
BENCHMARK(facesMatcherAlone)->ArgName("blocks")->Arg(1)->Arg(5);

// Two fingers of 40 minutiae, a one-block face and one iris.
void fusionFingersFaceIris(benchmark::State& state)
{
    const Bytes block = randomBlock(extractorBlockSize, 1);
    const std::vector<YFingerMinutia> index = fingerMinutiae(31, 40);
    const std::vector<YFingerMinutia> middle = fingerMinutiae(32, 40);
    const SavedRecordShape indexShape{false, 255, true, 2};
    const SavedRecordShape middleShape{false, 255, true, 3};
    const IrisCodes eye = randomIrisCodes(4);
    const Bytes probe = containerOf({savedTemplate(false, {savedMinutiaeRecord(index, indexShape),
                                                           savedMinutiaeRecord(middle, middleShape)}),
                                     faceTemplateOf(block), irisTemplate({irisRecordOf(eye)}), {}});
    const Bytes gallery = containerOf(
        {savedTemplate(false, {savedMinutiaeRecord(noisyCopy(index, 33, fingerImageSize - 1), indexShape),
                               savedMinutiaeRecord(noisyCopy(middle, 34, fingerImageSize - 1), middleShape)}),
         faceTemplateAgreeingOn(block, faceBits080), irisTemplate({irisRecordOf(genuineCodes(eye, 2, 0.2, 5))}), {}});
    fusionLoop(state, probe, gallery);
}
BENCHMARK(fusionFingersFaceIris);

} // namespace
