#include "biometrics/extractors/face/imaging/SelfQuotientEqualize.h"

#include "biometrics/extractors/face/imaging/BoxMeanFilter.h"
#include "biometrics/extractors/face/imaging/FilterTarget.h"
#include "biometrics/extractors/face/imaging/Rounding.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// Quotients of the pixels by their box means (1 where the mean is 0), with their range.
struct QuotientRange {
    double min = 666666.0;
    double max = -666666.0;
};

QuotientRange fillQuotients(const YByte* pixels, const YByte* means, size_t count, double* quotients)
{
    QuotientRange range;
    for (size_t i = 0; i < count; ++i) {
        const double q = means[i] == 0 ? 1.0 : double(pixels[i]) / double(means[i]);
        quotients[i] = q;
        range.min = std::min(range.min, q);
        range.max = std::max(range.max, q);
    }
    return range;
}

// The quotients scaled to 0..255 between their minimum and maximum (0 when they are one value).
void scaleQuotients(const double* quotients, size_t count, const QuotientRange& range, YByte* scaled)
{
    if (range.max == range.min) {
        std::fill_n(scaled, count, YByte{0});
        return;
    }
    const double span = range.max - range.min;
    for (size_t i = 0; i < count; ++i) {
        scaled[i] = ClampToByte(RoundHalfAwayFromZero((quotients[i] - range.min) * 255 / span));
    }
}

// Global equalisation through the cumulative histogram.
void equalize(const YByte* scaled, size_t count, YByte* out)
{
    std::array<uint64_t, 256> cumulative{};
    for (size_t i = 0; i < count; ++i) ++cumulative[scaled[i]];
    for (size_t k = 1; k < cumulative.size(); ++k) cumulative[k] += cumulative[k - 1];
    const double scale = 255.0 / double(count);
    for (size_t i = 0; i < count; ++i) out[i] = ClampToByte(RoundHalfAwayFromZero(double(cumulative[scaled[i]]) * scale));
}

} // namespace

YResult SelfQuotientEqualize(BytePlane* pDestination, YInt32 width, YInt32 height, YByte* pPixels, YInt32 radius)
{
    if (radius < 0) return y::raiseLessThanZero(L"radius");
    YByte* destination = nullptr;
    Y_RETURN_IF_FAILED(DestinationPixels(pDestination, width, height, &destination));
    const size_t count = PlaneSampleCount(width, height);
    if (count == 0) return 0;

    // The box means become the scaled quotients once the quotients are taken, and the
    // last step reads only those, so the result may go straight over the source.
    BytePlane means;
    Y_RETURN_IF_FAILED(BytePlaneAlloc(&means, width, height));
    DoublePlane quotients;
    YResult result = DoublePlaneAlloc(&quotients, width, height);
    if (result >= 0) result = BoxMeanFilter(width, height, pPixels, means.Pixels, radius);
    if (result >= 0) {
        const QuotientRange range = fillQuotients(pPixels, means.Pixels, count, quotients.Pixels);
        scaleQuotients(quotients.Pixels, count, range, means.Pixels);
        equalize(means.Pixels, count, destination != nullptr ? destination : pPixels);
    }
    DoublePlaneFree(&quotients);
    BytePlaneFree(&means);
    return result;
}
