// The resolution arithmetic of the JP2 capture-resolution box. Files written here and
// read back give the resolution they were written with for the usual values (72, 96,
// 300, 500 and 1000 pixels per inch among them).
#include "images/formats/jpeg2000/YJp2Resolution.h"

#include <cmath>

namespace y::images::jp2 {

namespace {

struct Fraction {
    uint16_t numerator = 0;
    uint16_t denominator = 0;
    int8_t exponent = 0;
};

constexpr double centimetresPerInch = 2.54;
// A fraction term of 65535 or more no longer fits the box's 16-bit fields.
constexpr double largestTerm = 65535;
constexpr double closeEnough = 0.0000001;

// Grid points per centimetre as c × 10^(E − 2) with c in [0.1, 1], then c as the best
// continued-fraction convergent whose terms stay below 65535.
Fraction fractionFor(YSingle resolution)
{
    double c = resolution / centimetresPerInch;
    int exponent = 2;
    while (c > 1) {
        c /= 10;
        ++exponent;
    }
    while (c < 0.1) {
        c *= 10;
        --exponent;
    }
    double previousNumerator = 1, previousDenominator = 0;
    double numerator = 0, denominator = 1;
    double y = c;
    for (;;) {
        const double l = 1 / y;
        const double a = std::trunc(l);
        const double nextNumerator = a * numerator + previousNumerator;
        const double nextDenominator = a * denominator + previousDenominator;
        if (std::fabs(c - nextNumerator / nextDenominator) < closeEnough) {
            numerator = nextNumerator;
            denominator = nextDenominator;
            break;
        }
        if (nextNumerator >= largestTerm || nextDenominator >= largestTerm) break;
        y = l - std::floor(l);
        previousNumerator = numerator;
        previousDenominator = denominator;
        numerator = nextNumerator;
        denominator = nextDenominator;
    }
    return {static_cast<uint16_t>(numerator), static_cast<uint16_t>(denominator), static_cast<int8_t>(exponent)};
}

bool writable(YSingle resolution) { return resolution > 0 && std::isfinite(resolution); }

} // namespace

std::optional<ResolutionBox> resolutionBoxFor(YSingle horzResolution, YSingle vertResolution)
{
    // An infinite resolution would never leave the exponent search.
    if (!writable(horzResolution) || !writable(vertResolution)) return std::nullopt;
    const Fraction vert = fractionFor(vertResolution);
    const Fraction horz = fractionFor(horzResolution);
    return ResolutionBox{vert.numerator, vert.denominator, horz.numerator, horz.denominator, vert.exponent,
                         horz.exponent};
}

YSingle resolutionOf(uint16_t numerator, uint16_t denominator, int8_t exponent)
{
    if (denominator == 0) return 0;
    // Metres per inch as the single-precision 0.0254.
    constexpr double metresPerInch = 0.02539999969303608;
    const auto scale = static_cast<float>(std::pow(10.0, exponent));
    return static_cast<YSingle>(scale * (numerator * metresPerInch / denominator));
}

} // namespace y::images::jp2
