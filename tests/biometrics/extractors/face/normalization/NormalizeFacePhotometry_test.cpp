/*
 * Checks NormalizeFacePhotometry byte for byte against references built by running the imaging
 * library's filters one at a time. Each reference starts from the contrast-stretched source and is
 * then filtered, chained or averaged as one setting of the parameter block asks. The helpers work
 * on packed 40 x 40 images, so a result compares as one flat vector. A second test covers null
 * arguments, mismatched sizes, padded rows and combinations of flags that are refused.
 */
#include "biometrics/extractors/face/normalization/NormalizeFacePhotometry.h"

#include "biometrics/extractors/face/eyes/error_cases.h"
#include "biometrics/extractors/face/imaging/ContrastStretch.h"
#include "biometrics/extractors/face/imaging/LocalHistEqualize.h"
#include "biometrics/extractors/face/imaging/LocalNormalize.h"
#include "biometrics/extractors/face/imaging/SelfQuotientEqualize.h"
#include "biometrics/extractors/face/imaging/gray_images.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ytest::Image;
using ytest::makeImage;
using ytest::rowBytes;
using Pixels = std::vector<YByte>;

constexpr YUInt32 side = 40;

// The three radii here must equal those written into sqi (4), lhe (4) and ln (3) below; change one
// side alone and the expected pixels no longer match.
ExtractionBlock defaults()
{
    ExtractionBlock block{};
    block.UsePhnSqiWithGlobalHistEq = 1;
    block.UsePhnLocalHistEq = 1;
    block.UsePhnLocalNormalization = 1;
    block.UsePhnSumOfLheAndLN = 0;
    block.SumPhotometricNormalizations = 1;
    block.PhnSqiBlurRadius = 4;
    block.PhnLocalHistEqRadius = 4;
    block.PhnLocalNormalizationRadius = 3;
    return block;
}

// A lit face stand-in: a gradient of light over a pattern, packed (stride = width).
Image source()
{
    Image image = makeImage(ypfGrayscale, side, side, side);
    for (YUInt32 y = 0; y < side; ++y) {
        // Levels run from 20 to 177 (x = 39, y = 9: 20 + 117 + 10 * 4), so the cast to a byte
        // never wraps.
        for (YUInt32 x = 0; x < side; ++x) rowBytes(image, y)[x] = YByte(20 + 3 * x + ((x * y) % 11) * 4);
    }
    return image;
}

// One flat copy of side * side bytes is right only while the stride equals the width; padding
// would slip in between the rows.
Pixels packedPixels(const Image& image) { return Pixels(rowBytes(image, 0), rowBytes(image, 0) + side * side); }

// The filters of the imaging library applied one by one.
using Filter = YResult (*)(BytePlane*, YInt32, YInt32, YByte*, YInt32);
// The filter works in place, so the vector is taken by value: the caller's pixels stay intact and
// g can feed several filters.
Pixels filtered(Pixels in, Filter filter, YInt32 radius)
{
    EXPECT_EQ(filter(nullptr, side, side, in.data(), radius), 0);
    return in;
}
Pixels stretched(const Image& image) { return filtered(packedPixels(image), ContrastStretch, 1); }
Pixels sqi(const Pixels& in) { return filtered(in, SelfQuotientEqualize, 4); }
Pixels lhe(const Pixels& in) { return filtered(in, LocalHistEqualize, 4); }
// LocalNormalize takes two more arguments than the Filter signature allows, so it can't go through
// filtered.
Pixels ln(Pixels in)
{
    EXPECT_EQ(LocalNormalize(nullptr, side, side, in.data(), 3, 128, 128), 0);
    return in;
}

Pixels normalized(const Image& image, const ExtractionBlock& params)
{
    const Image out = makeImage(ypfGrayscale, side, side, side);
    EXPECT_EQ(NormalizeFacePhotometry(image.get(), &params, out.get()), 0);
    return packedPixels(out);
}

TEST(NormalizeFacePhotometry, CombinationsOfFilters)
{
    const Image image = source();
    const Pixels g = stretched(image);
    const Pixels s = sqi(g), e = lhe(g), n = ln(g);
    Pixels mean3(g.size()), meanLheLn(g.size());
    // Adding 1 before dividing by 3 rounds to nearest: a sum of 5 gives 2, where plain division
    // gives 1. The bytes are promoted to int, so the sum can't overflow.
    for (size_t i = 0; i < g.size(); ++i) mean3[i] = YByte((1 + s[i] + e[i] + n[i]) / 3);
    const Pixels el = ln(e);
    // This mean of two truncates, unlike the mean of three: 7 and 8 give 7. The second term is LN
    // applied to the LHE result, not to g.
    for (size_t i = 0; i < g.size(); ++i) meanLheLn[i] = YByte((e[i] + el[i]) >> 1);

    ExtractionBlock allOff = defaults();
    allOff.UsePhnSqiWithGlobalHistEq = allOff.UsePhnLocalHistEq = allOff.UsePhnLocalNormalization = 0;
    allOff.SumPhotometricNormalizations = 0;
    // With a single filter switched on, the mean has one term and must equal that filter's own
    // output.
    ExtractionBlock onlyLnSummed = allOff;
    onlyLnSummed.UsePhnLocalNormalization = onlyLnSummed.SumPhotometricNormalizations = 1;
    // All three filters stay on; clearing the summing flag alone turns the average into a chain,
    // each filter reading the previous one's result.
    ExtractionBlock chained = defaults();
    chained.SumPhotometricNormalizations = 0;
    ExtractionBlock lheAndLn = allOff;
    lheAndLn.UsePhnSumOfLheAndLN = 1;
    ExtractionBlock sqiThenLheAndLn = lheAndLn;
    sqiThenLheAndLn.UsePhnSqiWithGlobalHistEq = 1;

    const Pixels lheOfSqi = lhe(s);
    Pixels sqiLheLn(g.size());
    const Pixels lnOfLheOfSqi = ln(lheOfSqi);
    for (size_t i = 0; i < g.size(); ++i) sqiLheLn[i] = YByte((lheOfSqi[i] + lnOfLheOfSqi[i]) >> 1);

    const struct {
        const char* name;
        ExtractionBlock params;
        Pixels expected;
    } cases[] = {
        {"defaults: mean of the three", defaults(), mean3},
        {"all off, no summing: the stretched image", allOff, g},
        {"only local normalisation, summed", onlyLnSummed, n},
        {"chained: LN of LHE of SQI", chained, ln(lheOfSqi)},
        {"LHE and its LN averaged", lheAndLn, meanLheLn},
        {"SQI then LHE and its LN averaged", sqiThenLheAndLn, sqiLheLn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(normalized(image, c.params), c.expected);
    }
}

TEST(NormalizeFacePhotometry, Errors)
{
    const Image image = source();
    const Image out = makeImage(ypfGrayscale, side, side, side);
    const Image smaller = makeImage(ypfGrayscale, side - 1, side, side - 1);
    // These two differ only in stride, 152 against 151 bytes for 151 pixels, so the size check
    // passes and the padded one is refused, whether it is source or destination.
    const Image wide = makeImage(ypfGrayscale, 151, 4, 152);
    const Image packed = makeImage(ypfGrayscale, 151, 4, 151);
    const ExtractionBlock params = defaults();
    // Summing stays on from the defaults while no filter is left to supply a term.
    ExtractionBlock nothingToSum = params;
    nothingToSum.UsePhnSqiWithGlobalHistEq = nothingToSum.UsePhnLocalHistEq = nothingToSum.UsePhnLocalNormalization = 0;
    ExtractionBlock summedLheAndLn = nothingToSum;
    summedLheAndLn.UsePhnSumOfLheAndLN = 1;
    // The LHE and LN average is refused together with summing even when all three filters are on,
    // so the error doesn't depend on an empty sum.
    ExtractionBlock summedLheAndLnWithAll = params;
    summedLheAndLnWithAll.UsePhnSumOfLheAndLN = 1;
    const ytest::ErrorCase cases[] = {
        {[&] { return NormalizeFacePhotometry(nullptr, &params, out.get()); }, -11, L"pImageSrc is NULL",
         L"pImageSrc"},
        {[&] { return NormalizeFacePhotometry(image.get(), nullptr, out.get()); }, -11, L"pParams is NULL",
         L"pParams"},
        {[&] { return NormalizeFacePhotometry(image.get(), &params, nullptr); }, -11, L"pImageDst is NULL",
         L"pImageDst"},
        {[&] { return NormalizeFacePhotometry(image.get(), &params, smaller.get()); }, -10,
         L"Source and destination images must have the same width and height", nullptr},
        {[&] { return NormalizeFacePhotometry(wide.get(), &params, packed.get()); }, -10, L"pImageSrc is invalid",
         L"pImageSrc"},
        {[&] { return NormalizeFacePhotometry(packed.get(), &params, wide.get()); }, -10, L"pImageDst is invalid",
         L"pImageDst"},
        {[&] { return NormalizeFacePhotometry(image.get(), &nothingToSum, out.get()); }, -5,
         L"Operation is not implemented", nullptr},
        {[&] { return NormalizeFacePhotometry(image.get(), &summedLheAndLn, out.get()); }, -5,
         L"Operation is not implemented", nullptr},
        {[&] { return NormalizeFacePhotometry(image.get(), &summedLheAndLnWithAll, out.get()); }, -5,
         L"Operation is not implemented", nullptr},
    };
    ytest::expectErrors(cases);
}

} // namespace
