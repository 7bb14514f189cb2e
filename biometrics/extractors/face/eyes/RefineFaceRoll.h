// Correcting a face's in-plane rotation by up to 20 degrees: the face is sampled at 41
// angles around its roll and the most mirror-symmetric one is kept, optionally among
// the angles the frontal-face classifier rates almost as highly as its favourite.
#pragma once

#include "biometrics/extractors/face/YFaceDetection.h"
#include "biometrics/extractors/face/eyes/EyesBlock.h"
#include "images/YImage.h"

// Resamples the part of the image the tiles read by the whole factor that brings the
// face's width near 73 pixels, samples the face box (widened to 1.5 times its sides) at
// the angles Roll + 20 down to Roll - 20 into 73 x 73 tiles, rates them with the block's
// frontal-face classifier when UseFrontalFaceClassifier is set, normalises their
// contrast and picks the tile whose centre is most mirror-symmetric about its vertical
// axis. On success *pYaw and *pPitch become 0 and *pRoll the chosen tile's angle; on
// failure the angles are unchanged and the error is in the thread's record.
// NULL pImage, pFace, pEyes, pYaw, pPitch or pRoll -11, an image that is not 8-bit
// grayscale -10, a face width that is not positive -12, with UseFrontalFaceClassifier a
// NULL classifier -11 "pEyes->FrontalFaceClassifier is NULL" or one that cannot rate the
// tiles -10; the failures of resampling, sampling, the integral image, the scan and of
// memory (-4).
YResult RefineFaceRoll(HYImage pImage, const YDetectedFace* pFace, const EyesBlock* pEyes, YInt16* pYaw,
                       YInt16* pPitch, YInt16* pRoll);
