// The JFIF density rules of reading and writing.
#include "images/formats/jpeg/YJpegDensity.h"

#include <cmath>

namespace y::images::jpeg {
namespace {

// A resolution as a density: truncated toward zero, low 16 bits.
uint16_t wholeDensity(YSingle resolution)
{
    const double whole = std::trunc(static_cast<double>(resolution));
    if (!std::isfinite(whole)) return 0;
    return static_cast<uint16_t>(static_cast<uint32_t>(std::fmod(whole, 65536.0)));
}

} // namespace

void resolutionsOf(bool seen, const JfifDensity& density, YSingle* pHorz, YSingle* pVert)
{
    *pHorz = *pVert = 0;
    if (!seen) return;
    if (density.unit == 1) {
        *pHorz = density.x;
        *pVert = density.y;
    } else if (density.unit == 2) {
        const YSingle inch = 2.54f;
        *pHorz = static_cast<YSingle>(density.x) * inch;
        *pVert = static_cast<YSingle>(density.y) * inch;
    }
}

JfifDensity densityOf(YSingle horzResolution, YSingle vertResolution)
{
    if (!(horzResolution > 0 && vertResolution > 0)) return {};
    return {1, wholeDensity(horzResolution), wholeDensity(vertResolution)};
}

} // namespace y::images::jpeg
