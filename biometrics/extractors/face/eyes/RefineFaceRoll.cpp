/*
 * Tries the face at a fan of angles around its current roll and keeps the one at which it best
 * mirrors itself. The tiles are sampled side by side into one strip, optionally narrowed by the
 * classifier's ratings, then contrast-normalised and measured for asymmetry. The three angles are
 * written only after every step has succeeded.
 */
#include "biometrics/extractors/face/eyes/RefineFaceRoll.h"

#include "biometrics/extractors/face/eyes/RollChoice.h"
#include "biometrics/extractors/face/eyes/RollStrip.h"
#include "core/YCheck.h"

namespace {

// The width in pixels that the face is brought near before the tiles are sampled.
constexpr YDouble workingFaceWidth = rollTileSize;

YResult checkArguments(HYImage pImage, const YDetectedFace* pFace, const EyesBlock* pEyes, YInt16* pYaw,
                       YInt16* pPitch, YInt16* pRoll)
{
    Y_CHECK_HANDLE(pImage, YGrayscaleImageTypeDescriptor());
    Y_CHECK_NOT_NULL(pFace);
    Y_CHECK_NOT_NULL(pEyes);
    Y_CHECK_NOT_NULL(pYaw);
    Y_CHECK_NOT_NULL(pPitch);
    Y_CHECK_NOT_NULL(pRoll);
    if (pFace->Rectangle.Width <= 0) return y::raiseOutOfRange(L"pFace->Rectangle.Width");
    if (pEyes->UseFrontalFaceClassifier) {
        Y_CHECK_NOT_NULL(pEyes->FrontalFaceClassifier);
        const CascadeClassifier& classifier = *pEyes->FrontalFaceClassifier;
        // A classifier without tables has no scanner and no normaliser to rate with.
        if (classifier.Scanner == nullptr || classifier.Normalizer == 0) {
            return y::raiseInvalid(L"pEyes->FrontalFaceClassifier");
        }
    }
    return 0;
}

} // namespace

YResult RefineFaceRoll(HYImage pImage, const YDetectedFace* pFace, const EyesBlock* pEyes, YInt16* pYaw,
                       YInt16* pPitch, YInt16* pRoll)
{
    Y_RETURN_IF_FAILED(checkArguments(pImage, pFace, pEyes, pYaw, pPitch, pRoll));
    const YFaceRectangle& box = pFace->Rectangle;
    const YInt16 roll = *pRoll;

    ResampledRegion region;
    const auto layout = [&](YDouble factor, auto add) {
        for (YInt32 k = 0; k < rollTileCount; ++k) add(RollTilePatch(box, roll, factor, k));
    };
    Y_RETURN_IF_FAILED(ResampleForPatches(pImage, box.Width, workingFaceWidth, layout, &region));

    RollStrip strip;
    Y_RETURN_IF_FAILED(strip.create());
    Y_RETURN_IF_FAILED(strip.sample(region, box, roll));
    // Starts as the full range, so without the classifier every tile competes.
    TileRange candidates;
    if (pEyes->UseFrontalFaceClassifier) {
        YDouble ratings[rollTileCount];
        // Rating has to come before normalizeContrast, which overwrites the tiles' pixels in the
        // strip.
        Y_RETURN_IF_FAILED(RateTilesFrontal(strip.image(), pEyes->FrontalFaceClassifier, ratings));
        candidates = RollCandidateRange(ratings);
    }
    Y_RETURN_IF_FAILED(strip.normalizeContrast());
    YDouble asymmetries[rollTileCount];
    Y_RETURN_IF_FAILED(strip.asymmetries(asymmetries));

    // Tile 0 is turned by +20 degrees and tile 20 keeps the roll. With roll 10 and tile 25 chosen,
    // the result is 10 + 20 - 25 = 5.
    const YInt32 chosen = MostSymmetricTile(asymmetries, candidates);
    *pYaw = 0;
    *pPitch = 0;
    *pRoll = TurnedAngle(roll, rollReach - chosen);
    return 0;
}
