// Resolutions: the image keeps pixels per inch, the file pixels per metre.
#include "images/formats/bmp/YBmpInternal.h"

#include <cmath>
#include <cstdint>

namespace y::images::bmpCodec {

namespace {

// Centimetres per inch as the resolution arithmetic has always taken it: the single
// precision value 2.5399999618530273, used in double arithmetic.
constexpr double centimetresPerInch = static_cast<double>(2.54f);

} // namespace

// 2835 gives 72.01, 3780 96.01, 11811 300.0. The rounded hundredths wrap at 32 bits.
YSingle resolutionFromPixelsPerMetre(YUInt32 pixelsPerMetre)
{
    const auto hundredths = static_cast<uint64_t>(std::trunc(pixelsPerMetre * centimetresPerInch + 0.5));
    return static_cast<YSingle>(static_cast<double>(static_cast<YUInt32>(hundredths)) / 100);
}

// 72 gives 2835, 300 11811. NaN, infinities and values beyond an int32 give 0, for
// which the conversion to an integer would be undefined.
YInt32 pixelsPerMetreFromResolution(YSingle resolution)
{
    const double pixelsPerMetre = std::trunc(resolution * 100.0 / centimetresPerInch + 0.5);
    if (!(pixelsPerMetre >= INT32_MIN && pixelsPerMetre <= INT32_MAX)) return 0;
    return static_cast<YInt32>(pixelsPerMetre);
}

} // namespace y::images::bmpCodec
