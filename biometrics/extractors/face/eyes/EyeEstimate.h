// Where the eyes of a face box are expected, and how a point of a rotated patch maps back
// into the image it was sampled from.
#pragma once

#include "biometrics/extractors/face/YFaceDetection.h"

// The eyes at the quarter points of the face box turned by Roll (single precision): with
// (u, v) the box's centre and R the rotation by Roll, the first eye is
// (u, v) + R(-Width / 4, -Height / 4) and the second (u, v) + R(Width / 4, -Height / 4),
// each coordinate rounded half away from zero and saturated at the int32 limits. Only the
// rectangle and Roll are used. Always 0.
YResult EstimateEyesFromFace(const YDetectedFace& face, YInt16 yaw, YInt16 pitch, YInt16 roll, YEyePoint* pFirst,
                             YEyePoint* pSecond);

struct PatchPoint {
    YSingle X;
    YSingle Y;
};

// The inverse of SampleRotatedPatch: the point (x, y) of a width x height patch sampled
// around center with half sizes halfWidth and halfHeight at roll maps to
// center + R(roll)(2 x halfWidth / width - halfWidth, 2 y halfHeight / height - halfHeight)
// in the sampled image (single precision).
PatchPoint PatchPointToImage(PatchPoint point, YEyePoint center, YInt16 roll, YInt32 halfWidth, YInt32 halfHeight,
                             YInt32 width, YInt32 height);
