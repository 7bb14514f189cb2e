// The Eyes block: the face extractor's eye-location parameters followed by its
// frontal-face classifier, laid out as the extractor embeds them. RefineFaceRoll and
// LocateEyes read it; the roll refinement binds its strip's integral image to the
// classifier for the time of one call. Internal to the face extractor.
#pragma once

#include "biometrics/extractors/face/detection/CascadeClassifier.h"
#include "core/YTypes.h"

struct EyesBlock {
    YBool UseRadialSymmetry; // false: LocateEyes gives the estimates from the face box
    YInt32 ObserveX;         // size of the patch sampled around each eye, in pixels
    YInt32 ObserveY;
    YInt32 MinRadius;        // vote distances of the radial symmetry transform, in patch pixels
    YInt32 MaxRadius;
    YInt32 RsvThreshold;     // both eye peaks must be above this
    YSingle RsaThreshold;    // largest eye-line direction difference, radians
    YSingle RscThreshold;    // largest shift of the eye midpoint, share of the eye distance
    YBool UseFrontalFaceClassifier; // the roll refinement keeps to angles the classifier rates highly

    // The upright frontal-face cascade, owned by the extractor; read only with
    // UseFrontalFaceClassifier.
    CascadeClassifier* FrontalFaceClassifier;
};
