#include "biometrics/extractors/finger_iris/ridges/FilteringPlan.h"

#include "biometrics/extractors/finger_iris/ridges/FilterIteratively.h"
#include "biometrics/extractors/finger_iris/ridges/OrientationField.h"
#include "biometrics/extractors/finger_iris/ridges/PixelMoments.h"
#include "biometrics/extractors/finger_iris/ridges/RidgeAngles.h"

#include <algorithm>

namespace y::ridges {

YInt32 FilteringPassCount(YInt32 coherence, const FilteringPlanSettings& settings)
{
    const int64_t maxCoherence = settings.maxCoherence;
    const int64_t l = std::max<int64_t>(coherence, settings.minCoherence);
    const int64_t m = maxCoherence - settings.minCoherence;
    const int64_t extra = m == 0 ? 0 : (settings.additionalIterations * std::max<int64_t>(0, maxCoherence - l) + m / 2) / m;
    // The count lives in 3 bits under the G value: a larger one would spill into it.
    return YInt32(std::clamp<int64_t>(settings.necessaryIterations + extra, 0, maxFilteringPasses));
}

YResult PlanFilteringIterations(YInt32 w, YInt32 h, const YByte* const* binary, RowArray orientations, RowArray gImage,
                                const YFingerRecord& record, const FilteringPlanSettings& settings)
{
    if (binary == nullptr || orientations == nullptr || gImage == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    if (settings.orientsWindow < 0) return y::raiseLessThanZero(L"orientsWindow");
    return ForEachPixelMomentMeans(w, h, binary, settings.orientsWindow, [&](int64_t x, int64_t y, const MomentMeans& m) {
        YByte& orientation = orientations[y][x];
        const bool bad = (orientation & badOrientationBit) != 0;
        orientation = YByte((orientation & badOrientationBit) | OrientationFromMoments(m.mxx, m.myy, m.mxy, settings.oldOrients));
        YInt32 count = 0;
        if (!bad && !IsNearSingularPoint(settings.spDistance, record, YInt32(x), YInt32(y)))
            count = FilteringPassCount(CoherenceFromMoments(m.mxx, m.myy, m.mxy, 0), settings);
        gImage[y][x] = YByte((gImage[y][x] & ~filteringPassMask) | count);
    });
}

} // namespace y::ridges
