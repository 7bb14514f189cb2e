// The iris record matcher reads every gallery record of an identification from
// outside bytes, in place, and walks its codes with table lookups and rotated copies.
// This target scores arbitrary bytes as gallery records against one fixed synthetic
// probe at each speed, and checks that a comparison either fails cleanly or yields a
// non-negative score that its details repeat and that does not depend on the call.
#include "biometrics/matchers/YIrisMatcher.h"
#include "biometrics/matchers/iris_codes.h"
#include "core/YParameters.h"
#include "fuzz/saved_bytes_fuzz.h"

#include <array>
#include <cstdint>

namespace {

using yfuzz::require;

constexpr std::array<YInt32, 3> speeds = {YIRISM_MATCHING_SPEED_LOW, YIRISM_MATCHING_SPEED_MEDIUM,
                                          YIRISM_MATCHING_SPEED_HIGH};

// One matcher per speed, each identifying with the probe for the whole run; the
// threshold is 0 so that every estimate reaches the score.
struct Identifications {
    std::array<HYIrisMatcher, speeds.size()> matchers{};
    YIrisMatchingDetails* details = nullptr;

    Identifications()
    {
        const ytest::Bytes probe = ytest::irisRecordOf(ytest::randomIrisCodes(1));
        require(YIrisMatchingDetailsCreate(&details) >= 0);
        for (size_t i = 0; i < speeds.size(); ++i) {
            require(YIrisMatcherCreate(&matchers[i]) >= 0);
            const YInt32 threshold = 0;
            require(YObjectSetParameterW(matchers[i], Y_PARAMETER_ID(YIRISM_PARAMETER_MATCHING_THRESHOLD, 0, 0),
                                         &threshold) >= 0);
            require(YObjectSetParameterW(matchers[i], Y_PARAMETER_ID(YIRISM_PARAMETER_MATCHING_SPEED, 0, 0),
                                         &speeds[i]) >= 0);
            require(YIrisMatcherIdentifyStart(matchers[i], probe.data(), ytest::savedSize(probe), nullptr) >= 0);
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSizeType bufferSize = 0;
    if (!yfuzz::prepareInput(size, &bufferSize) || bufferSize > static_cast<YSizeType>(Y_INT_MAX)) return 0;
    static Identifications identifications;
    const auto recordSize = static_cast<YInt32>(bufferSize);

    YResult firstResult = 0;
    for (size_t i = 0; i < speeds.size(); ++i) {
        HYIrisMatcher matcher = identifications.matchers[i];
        YInt32 score = -1;
        const YResult result = YIrisMatcherIdentifyNext(matcher, data, recordSize, identifications.details, &score);
        // Whether a record compares does not depend on the speed.
        if (i == 0) firstResult = result;
        require((result >= 0) == (firstResult >= 0));
        if (result < 0) continue;
        require(score >= 0 && identifications.details->score == score);
        YInt32 again = -1;
        require(YIrisMatcherIdentifyNext(matcher, data, recordSize, nullptr, &again) >= 0 && again == score);
    }
    return 0;
}
