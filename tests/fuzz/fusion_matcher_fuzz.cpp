// The fusion matcher takes every gallery template of an identification apart from
// outside bytes, in place, and hands each part to its template matcher. This target
// scores arbitrary bytes as gallery templates against a fixed probe with fingers, a
// face and an iris, under each fusion type, with details, and checks that a comparison
// either fails cleanly or yields a non-negative score that its details repeat and that
// a second call gives again.
#include "biometrics/matchers/YMatcher.h"
#include "biometrics/matchers/fusion_templates.h"
#include "core/YParameters.h"
#include "fuzz/saved_bytes_fuzz.h"

#include <array>
#include <cstdint>

namespace {

using yfuzz::require;

constexpr std::array<YInt32, 3> fusionTypes = {YM_FUSION_TYPE_FUSE_ALWAYS, YM_FUSION_TYPE_SELECT_BY_FACE_THEN_FUSE,
                                               YM_FUSION_TYPE_SELECT_BY_IRIS_THEN_FUSE};

ytest::Bytes probe()
{
    const ytest::Bytes block = ytest::randomBlock(ytest::extractorBlockSize, 5);
    return ytest::containerOf({ytest::savedTemplate(false, {ytest::fingerRecordAt(1, 21), ytest::fingerRecordAt(0, 22)}),
                               ytest::faceTemplateOf(block), ytest::irisTemplate({ytest::irisRecordOf(ytest::randomIrisCodes(4))}),
                               {}});
}

// A matcher per fusion type identifying with the probe for the whole run; the
// threshold is 0 so that every fused score reaches the result.
struct Identification {
    HYMatcher matcher = nullptr;
    YMatchingDetails* details = nullptr;

    explicit Identification(YInt32 fusionType)
    {
        require(YMatcherCreate(&matcher) >= 0);
        const YInt32 threshold = 0;
        require(YObjectSetParameterW(matcher, Y_PARAMETER_ID(YM_PARAMETER_MATCHING_THRESHOLD, 0, 0), &threshold) >= 0);
        require(YObjectSetParameterW(matcher, Y_PARAMETER_ID(YM_PARAMETER_FUSION_TYPE, 0, 0), &fusionType) >= 0);
        const ytest::Bytes bytes = probe();
        require(YMatcherIdentifyStart(matcher, bytes.data(), ytest::savedSize(bytes), &details) >= 0);
    }

    void score(const uint8_t* data, YInt32 size) const
    {
        YInt32 score = -1;
        if (YMatcherIdentifyNext(matcher, data, size, details, &score) < 0) return;
        require(score >= 0 && details->score == score);
        YInt32 again = -1;
        require(YMatcherIdentifyNext(matcher, data, size, nullptr, &again) >= 0 && again == score);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSizeType bufferSize = 0;
    if (!yfuzz::prepareInput(size, &bufferSize) || bufferSize > static_cast<YSizeType>(Y_INT_MAX)) return 0;
    static const std::array<Identification, 3> identifications = {
        Identification(fusionTypes[0]), Identification(fusionTypes[1]), Identification(fusionTypes[2])};
    for (const Identification& identification : identifications)
        identification.score(data, static_cast<YInt32>(bufferSize));
    return 0;
}
