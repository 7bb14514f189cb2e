// Placing the two eyes of a face: estimated from the face box and its roll, then, with
// the radial symmetry search, moved onto the dark round blobs found around the
// estimates when both are strong and agree with the estimate.
#pragma once

#include "biometrics/extractors/face/YFaceDetection.h"
#include "biometrics/extractors/face/eyes/EyesBlock.h"
#include "biometrics/extractors/face/imaging/SampleRotatedPatch.h"
#include "images/YImage.h"

// Confidences of an eye: estimated from the face box, and located by the search.
inline constexpr YDouble estimatedEyeConfidence = 25.0;
inline constexpr YDouble locatedEyeConfidence = 50.0;

// The patch sampled around an eye estimate at the resampling factor: centre
// (rounded(factor x eye.X), rounded(factor x eye.Y)), half sizes
// truncated(factor x D x 3 x 0.125 x 0.65 + 0.5) and truncated(factor x D x 2 x 0.125 x
// 0.65 + 0.5) with D the eye distance, turned by roll, ObserveX x ObserveY.
RotatedPatch EyePatch(YEyePoint eye, YDouble eyeDistance, YInt16 roll, YDouble factor, const EyesBlock& eyes);

// Writes the estimates of EstimateEyesFromFace with confidence 25 first. With
// UseRadialSymmetry it resamples the part of the image the two eye patches read by the
// whole factor that brings three eye distances near 4 x ObserveX, samples an
// ObserveX x ObserveY patch around each estimate, normalises it to mean 128 and
// deviation 64 and finds its RadialSymmetryPeak (MinRadius, MaxRadius). When both
// peaks are above RsvThreshold, the eye line through them lies within RsaThreshold
// radians of the estimated one and their midpoint is shifted from the estimated one by
// less than RscThreshold eye distances (horizontally), the located points replace the
// estimates with confidence 50. Estimates that coincide (a face a pixel or two wide)
// leave nothing to search: they stay. A failure leaves the estimates in place.
// NULL pImage, pFace, pEyes or an output -11, an image that is not 8-bit grayscale -10,
// with UseRadialSymmetry an ObserveX or ObserveY below 1 -12, and the failures of
// image creation, resampling, sampling and memory (-4).
YResult LocateEyes(HYImage pImage, const YDetectedFace* pFace, YInt16 yaw, YInt16 pitch, YInt16 roll,
                   const EyesBlock* pEyes, YEyePoint* pFirstEye, YEyePoint* pSecondEye, YDouble* pFirstConfidence,
                   YDouble* pSecondConfidence);
