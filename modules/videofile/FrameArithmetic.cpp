// The frame arithmetic of opening and stepping.
#include "modules/videofile/YVideoReaderInternal.h"

#include <cmath>

namespace videofile {

double snapFrameRate(float rate)
{
    // The tolerance is compared as the single-precision value of 0.001.
    const double tolerance = static_cast<double>(0.001f);
    double snapped = rate;
    if (snapped - std::floor(snapped) < tolerance) snapped = std::floor(snapped);
    if (std::ceil(snapped) - snapped < tolerance) snapped = std::ceil(snapped);
    return snapped;
}

std::optional<YUInt32> frameCountOf(int64_t duration, double snappedRate)
{
    double count = std::ceil(static_cast<double>(duration) / 10000000.0 * snappedRate);
    if (!std::isfinite(count) || count < 0.0 || count > 4294967295.0) return std::nullopt;
    return static_cast<YUInt32>(count);
}

int64_t framePosition(YUInt32 frame, double rate)
{
    return static_cast<int64_t>(static_cast<double>(frame) * 10000000.0 / rate);
}

} // namespace videofile
