/*
 * Both functions turn an offset by the roll and add it to a centre: one places the two expected
 * eyes of a face box and rounds them to whole pixels, the other carries a patch point back into
 * the image and leaves it unrounded.
 */
#include "biometrics/extractors/face/eyes/EyeEstimate.h"

#include "biometrics/extractors/face/imaging/Rounding.h"

#include <cmath>
#include <numbers>

namespace {

struct Turn {
    float cs;
    float sn;
};

Turn turnOf(YInt16 roll)
{
    const float t = float(roll) * std::numbers::pi_v<float> / 180.0f;
    return {std::cos(t), std::sin(t)};
}

// (u, v) + R(a, b).
YEyePoint turnedPoint(float u, float v, const Turn& turn, float a, float b)
{
    return {RoundToInt32(u + (a * turn.cs - b * turn.sn)), RoundToInt32(v + (a * turn.sn + b * turn.cs))};
}

} // namespace

YResult EstimateEyesFromFace(const YDetectedFace& face, YInt16, YInt16, YInt16 roll, YEyePoint* pFirst,
                             YEyePoint* pSecond)
{
    const YFaceRectangle& box = face.Rectangle;
    const Turn turn = turnOf(roll);
    // For a box at (100, 50) of 80 x 80 the centre is (140, 90) and the quarters are 20: roll 0
    // gives (120, 70) and (160, 70), roll 90 gives (160, 70) and (160, 110).
    const float u = float(box.X) + float(box.Width) / 2;
    const float v = float(box.Y) + float(box.Height) / 2;
    const float quarterWidth = float(box.Width) / 4;
    const float quarterHeight = float(box.Height) / 4;
    *pFirst = turnedPoint(u, v, turn, -quarterWidth, -quarterHeight);
    *pSecond = turnedPoint(u, v, turn, quarterWidth, -quarterHeight);
    return 0;
}

PatchPoint PatchPointToImage(PatchPoint point, YEyePoint center, YInt16 roll, YInt32 halfWidth, YInt32 halfHeight,
                             YInt32 width, YInt32 height)
{
    const Turn turn = turnOf(roll);
    const auto d = float(halfWidth);
    const auto e = float(halfHeight);
    // Maps 0 to width onto -d to d, so the patch's middle lands on center: X = 10 of width 40 with
    // d = 30 gives -15. Width and height must not be zero.
    const float a = 2 * point.X * d / float(width) - d;
    const float b = 2 * point.Y * e / float(height) - e;
    return {float(center.X) + (a * turn.cs - b * turn.sn), float(center.Y) + (a * turn.sn + b * turn.cs)};
}
