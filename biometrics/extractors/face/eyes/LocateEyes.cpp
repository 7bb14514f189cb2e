/*
 * Places both eyes from the face box first, then tries to replace the two guesses with the centres
 * of dark round blobs. LocateEyes writes the estimates to the outputs before it searches, so an
 * early return after that point, successful or not, leaves them standing. Both patches are cut
 * from one resampled region by EyePatch, normalised and searched in turn in a single shared patch
 * image. The two peaks are then mapped back to the caller's image and accepted or refused as a
 * pair, so both eyes end up with the same confidence.
 */
#include "biometrics/extractors/face/eyes/LocateEyes.h"

#include "biometrics/extractors/face/eyes/EyeEstimate.h"
#include "biometrics/extractors/face/eyes/RadialSymmetry.h"
#include "biometrics/extractors/face/imaging/ResampledRegion.h"
#include "biometrics/extractors/face/imaging/Rounding.h"
#include "core/YCheck.h"

#include <cmath>

namespace {

using y::images::ImageHolder;
using y::images::imageOf;
using y::images::rowOf;

// The patch spans this share of the eye distance around the eye, horizontally and
// vertically (about 0.244 and 0.163 eye distances either side).
constexpr double patchHalfWidthShare = 3 * 0.125 * 0.65;
constexpr double patchHalfHeightShare = 2 * 0.125 * 0.65;

// The patch levels after normalisation: mean and deviation.
constexpr double normalizedMean = 128;
// With 64 levels per deviation, the byte range holds about two deviations either side of the mean.
constexpr double normalizedDeviation = 64;

YResult checkArguments(HYImage pImage, const YDetectedFace* pFace, const EyesBlock* pEyes, YEyePoint* pFirstEye,
                       YEyePoint* pSecondEye, YDouble* pFirstConfidence, YDouble* pSecondConfidence)
{
    Y_CHECK_HANDLE(pImage, YGrayscaleImageTypeDescriptor());
    Y_CHECK_NOT_NULL(pFace);
    Y_CHECK_NOT_NULL(pEyes);
    Y_CHECK_NOT_NULL(pFirstEye);
    Y_CHECK_NOT_NULL(pSecondEye);
    Y_CHECK_NOT_NULL(pFirstConfidence);
    Y_CHECK_NOT_NULL(pSecondConfidence);
    return 0;
}

// Brings the patch to mean 128 and deviation 64: clamp(rounded(128 + 64 (p - mu) /
// sigma), 0, 255); a patch without contrast becomes uniform.
void normalizePatch(const YImage& patch)
{
    double sum = 0;
    double squares = 0;
    for (YUInt32 y = 0; y < patch.height; ++y) {
        const YByte* row = rowOf(patch, 0, y);
        for (YUInt32 x = 0; x < patch.width; ++x) {
            sum += row[x];
            squares += double(row[x]) * row[x];
        }
    }
    // The count is at least 1, because LocateEyes refuses an ObserveX or ObserveY below 1 before
    // it creates the patch.
    const double count = double(patch.width) * patch.height;
    const double mean = sum / count;
    const double variance = squares / count - mean * mean;
    // Rounding can leave the variance of a nearly uniform patch slightly negative, so it is tested
    // before the root is taken.
    const double sigma = variance > 0 ? std::sqrt(variance) : 0;
    for (YUInt32 y = 0; y < patch.height; ++y) {
        YByte* row = rowOf(patch, 0, y);
        for (YUInt32 x = 0; x < patch.width; ++x) {
            // With mean 100 and sigma 20, level 110 becomes 128 + 64 x 10 / 20 = 160, level 60
            // becomes 0, and level 141 gives 259.2, which is clamped to 255.
            row[x] = sigma > 0 ? ClampToByte(RoundHalfAwayFromZero(normalizedMean + normalizedDeviation *
                                                                                        (row[x] - mean) / sigma))
                               : YByte(normalizedMean);
        }
    }
}

// The peak is in patch pixels and can be mapped back only with the geometry it was sampled with,
// so the two are kept together.
struct EyeSearch {
    RotatedPatch patch;
    RadialSymmetryResult peak;
};

// Sampling overwrites the shared patch image. Normalising has to come before the peak search:
// votes are squared gradients, so without it RsvThreshold would depend on the contrast of the
// photograph, and the search's cut at level 220 would not sit at a fixed 1.44 deviations above the
// mean.
YResult searchEye(const ResampledRegion& region, HYImage patchImage, const EyesBlock& eyes, EyeSearch& search)
{
    Y_RETURN_IF_FAILED(SampleRotatedPatchFromRegion(region, search.patch, patchImage));
    normalizePatch(*imageOf(patchImage));
    return RadialSymmetryPeak(patchImage, eyes.MinRadius, eyes.MaxRadius, &search.peak);
}

// The peak of the search in the caller's image (single precision).
PatchPoint locatedPoint(const EyeSearch& search, YInt16 roll, YDouble factor)
{
    const RotatedPatch& patch = search.patch;
    const PatchPoint inResampled = PatchPointToImage(
        {float(search.peak.X), float(search.peak.Y)}, {patch.CenterX, patch.CenterY}, roll, patch.HalfWidth,
        patch.HalfHeight, YInt32(patch.Width), YInt32(patch.Height));
    // EyePatch multiplied the centre by the factor, and dividing undoes that: with factor 2, x =
    // 240 in the resampled region is x = 120 for the caller.
    return {inResampled.X / float(factor), inResampled.Y / float(factor)};
}

// Whether the located pair agrees with the estimates: eye lines within RsaThreshold
// radians (a plain difference of the two directions) and midpoints within
// RscThreshold eye distances horizontally.
bool agreesWithEstimate(PatchPoint first, PatchPoint second, YEyePoint estimatedFirst, YEyePoint estimatedSecond,
                        double eyeDistance, const EyesBlock& eyes)
{
    const float located = std::atan2(second.Y - first.Y, second.X - first.X);
    const float estimated = std::atan2(float(estimatedSecond.Y) - float(estimatedFirst.Y),
                                       float(estimatedSecond.X) - float(estimatedFirst.X));
    // Written as a negated "less than" so that a NaN difference is refused as well.
    if (!(std::abs(located - estimated) < eyes.RsaThreshold)) return false;
    const double locatedMiddle = (double(first.X) + double(second.X)) / 2;
    const double estimatedMiddle = (double(estimatedFirst.X) + double(estimatedSecond.X)) / 2;
    // The shift is relative to the face's size: midpoints at 100 and 106 with an eye distance of
    // 60 give 0.1. The caller has already ruled out a zero distance.
    return std::abs(locatedMiddle - estimatedMiddle) / eyeDistance < eyes.RscThreshold;
}

} // namespace

RotatedPatch EyePatch(YEyePoint eye, YDouble eyeDistance, YInt16 roll, YDouble factor, const EyesBlock& eyes)
{
    RotatedPatch patch;
    patch.CenterX = RoundToInt32(factor * eye.X);
    patch.CenterY = RoundToInt32(factor * eye.Y);
    patch.Angle = roll;
    // Adding 0.5 before truncating rounds to nearest. For an eye distance of 100 at factor 1 the
    // half sizes are 24 (from 24.375) and 16 (from 16.25).
    patch.HalfWidth = TruncateToInt32(factor * eyeDistance * patchHalfWidthShare + 0.5);
    patch.HalfHeight = TruncateToInt32(factor * eyeDistance * patchHalfHeightShare + 0.5);
    patch.Width = YUInt32(eyes.ObserveX);
    patch.Height = YUInt32(eyes.ObserveY);
    return patch;
}

YResult LocateEyes(HYImage pImage, const YDetectedFace* pFace, YInt16 yaw, YInt16 pitch, YInt16 roll,
                   const EyesBlock* pEyes, YEyePoint* pFirstEye, YEyePoint* pSecondEye, YDouble* pFirstConfidence,
                   YDouble* pSecondConfidence)
{
    // Runs before any output is written, since the estimates are stored through these pointers.
    Y_RETURN_IF_FAILED(
        checkArguments(pImage, pFace, pEyes, pFirstEye, pSecondEye, pFirstConfidence, pSecondConfidence));
    const EyesBlock& eyes = *pEyes;
    YEyePoint estimates[2];
    // The local copies remain the reference for the patches and for the final agreement test.
    EstimateEyesFromFace(*pFace, yaw, pitch, roll, &estimates[0], &estimates[1]);
    *pFirstEye = estimates[0];
    *pSecondEye = estimates[1];
    *pFirstConfidence = estimatedEyeConfidence;
    *pSecondConfidence = estimatedEyeConfidence;
    if (!eyes.UseRadialSymmetry) return 0;
    // The patch size matters only to the search, so it is checked only once the search is
    // requested; the estimates are already stored if it is refused.
    if (eyes.ObserveX < 1) return y::raiseOutOfRange(L"pEyes->ObserveX");
    if (eyes.ObserveY < 1) return y::raiseOutOfRange(L"pEyes->ObserveY");

    // Widened to 64 bits before subtracting, because the difference of two 32-bit coordinates may
    // not fit in 32 bits.
    const YInt64 dx = YInt64{estimates[1].X} - estimates[0].X;
    const YInt64 dy = YInt64{estimates[1].Y} - estimates[0].Y;
    const double distance = std::sqrt(double(dx * dx + dy * dy));
    // A zero distance would give patches without extent and a division by zero in
    // agreesWithEstimate.
    if (distance == 0) return 0;

    HYImage patchImage = nullptr;
    Y_RETURN_IF_FAILED(YImageCreate(ypfGrayscale, YUInt32(eyes.ObserveX), YUInt32(eyes.ObserveY), 0, 0, 0, &patchImage));
    const ImageHolder patchHolder(patchImage);
    ResampledRegion region;
    // Centres and half sizes scale with the factor, so the patches are laid out anew for whichever
    // factor is passed in. The loop below must build them with the same arguments, or it could
    // read outside the region prepared here.
    const auto layout = [&](YDouble factor, auto add) {
        for (const YEyePoint& eye : estimates) add(EyePatch(eye, distance, roll, factor, eyes));
    };
    // If the target is met exactly, ObserveX = 40 makes three eye distances 160 pixels and one
    // about 53. The patch is then 26 pixels across in the region and is sampled up to 40.
    Y_RETURN_IF_FAILED(ResampleForPatches(pImage, 3 * distance, 4.0 * eyes.ObserveX, layout, &region));

    EyeSearch searches[2];
    for (int i = 0; i < 2; ++i) {
        // The factor actually used is known only after resampling, so the patches are built here
        // and not earlier.
        searches[i].patch = EyePatch(estimates[i], distance, roll, region.Factor, eyes);
        Y_RETURN_IF_FAILED(searchEye(region, patchImage, eyes, searches[i]));
    }
    // One weak peak discards both, so a located eye is never paired with an estimated one. A patch
    // without votes has value 0.
    if (!(searches[0].peak.Value > eyes.RsvThreshold && searches[1].peak.Value > eyes.RsvThreshold)) return 0;
    const PatchPoint first = locatedPoint(searches[0], roll, region.Factor);
    const PatchPoint second = locatedPoint(searches[1], roll, region.Factor);
    // The test uses the unrounded points; rounding to whole pixels comes only after the pair is
    // accepted.
    if (!agreesWithEstimate(first, second, estimates[0], estimates[1], distance, eyes)) return 0;
    *pFirstEye = {RoundToInt32(first.X), RoundToInt32(first.Y)};
    *pSecondEye = {RoundToInt32(second.X), RoundToInt32(second.Y)};
    *pFirstConfidence = locatedEyeConfidence;
    *pSecondConfidence = locatedEyeConfidence;
    return 0;
}
