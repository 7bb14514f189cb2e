// The geometric normalisation: a face warped from the source image into a frame where the
// eyes stand at fixed points, optionally rendered as if turned by a yaw and a pitch.
//
// The output plane is wrapped onto a vertical cylinder standing behind the output eyes;
// the cylinder is turned by the yaw and the pitch, and a similarity carries the turned
// output eyes onto the input eyes. Every destination pixel is sampled bilinearly from
// the source; what falls outside the cylinder, on its far side or outside the source is
// black (0).
#pragma once

#include "biometrics/extractors/face/YFaceDetection.h"
#include "images/YImage.h"

// First eye x, y, second eye x, y.
struct EyePair {
    YDouble FirstX;
    YDouble FirstY;
    YDouble SecondX;
    YDouble SecondY;
};

// The frame of every face template: 151 x 151 with the eyes at (37, 37) and (112, 37).
inline constexpr YUInt32 NormalizedFaceSize = 151;
inline constexpr EyePair NormalizedFaceEyes{37.0, 37.0, 112.0, 37.0};
inline constexpr YDouble NormalizedFaceRadiusCoef = 1.5;

// Warps pImage into pSynthesized (8-bit grayscale images; the destination's own width,
// height and stride decide what is written, and all of it is). yaw and pitch in radians.
// NULL arguments -11, an image that is not grayscale -10, radiusCoef below 0.5 -12
// "radiusCoef is out of range". When the turned output eyes coincide (a yaw of 90
// degrees) no similarity exists and the destination is all black.
YResult NormalizeFaceGeometryToEyes(HYImage pImage, const EyePair* pInputEyes, YDouble yaw, YDouble pitch,
                                    YDouble radiusCoef, const EyePair* pOutputEyes, HYImage pSynthesized);

// The same into the frame of face templates, from the two eye points of a detection.
YResult NormalizeFaceGeometry(HYImage pImage, const YEyePoint* pFirst, const YEyePoint* pSecond, YDouble yaw,
                              YDouble pitch, HYImage pSynthesized);
