#include "biometrics/extractors/face/normalization/NormalizeFaceGeometry.h"

#include "biometrics/extractors/face/normalization/Matrix4.h"
#include "core/YCheck.h"
#include "images/YImageInternal.h"

#include <cmath>
#include <cstdint>

namespace {

using y::images::imageOf;
using y::images::rowOf;

struct Point2 {
    double x;
    double y;
};

// The warp of one call: the cylinder it wraps the output onto and the transform from a
// cylinder point to its source point.
struct CylinderWarp {
    Point2 centre;
    double radius;
    Matrix4 yaw;
    Matrix4 toSource;
};

Vector4 cylinderPoint(const CylinderWarp& warp, double x, double y)
{
    const double dx = x - warp.centre.x;
    return {dx, y - warp.centre.y, std::sqrt(warp.radius * warp.radius - dx * dx), 1.0};
}

double distance(Point2 a, Point2 b) { return std::hypot(b.x - a.x, b.y - a.y); }
double direction(Point2 a, Point2 b) { return std::atan2(b.y - a.y, b.x - a.x); }

// The bilinear sample at (sx, sy), or 0 when its 2 x 2 neighbourhood is not wholly inside
// the source. The bounds are compared in floating point, before any conversion: a point
// just left of or above the image is outside (truncating it to column or row 0 would give
// a negative weight), and a point far outside cannot overflow the integer conversion.
YByte bilinearSample(const YImage& source, double sx, double sy)
{
    if (!(sx >= 0 && sx < double(source.width) - 1 && sy >= 0 && sy < double(source.height) - 1)) return 0;
    const auto ix = static_cast<YUInt32>(sx);
    const auto iy = static_cast<YUInt32>(sy);
    const double fx = sx - ix;
    const double fy = sy - iy;
    const YByte* row0 = rowOf(source, 0, iy) + ix;
    const YByte* row1 = rowOf(source, 0, iy + 1) + ix;
    const double p00 = row0[0], p10 = row0[1], p01 = row1[0], p11 = row1[1];
    const double value = p00 + fx * (p10 - p00) + fy * (p01 - p00) + fx * fy * (p00 + p11 - p01 - p10);
    return static_cast<YByte>(value);
}

YByte warpedPixel(const YImage& source, const CylinderWarp& warp, double x, double y)
{
    if (std::fabs(x - warp.centre.x) > warp.radius) return 0;
    const Vector4 v = cylinderPoint(warp, x, y);
    if (Matrix4TransformPoint(warp.yaw, v)[2] < 0) return 0; // the far side of the cylinder
    const Vector4 s = Matrix4TransformPoint(warp.toSource, v);
    return bilinearSample(source, s[0], s[1]);
}

void fillBlack(const YImage& destination)
{
    for (YUInt32 y = 0; y < destination.height; ++y) {
        YByte* row = rowOf(destination, 0, y);
        for (YUInt32 x = 0; x < destination.width; ++x) row[x] = 0;
    }
}

} // namespace

YResult NormalizeFaceGeometryToEyes(HYImage pImage, const EyePair* pInputEyes, YDouble yaw, YDouble pitch,
                                    YDouble radiusCoef, const EyePair* pOutputEyes, HYImage pSynthesized)
{
    Y_CHECK_HANDLE(pImage, YGrayscaleImageTypeDescriptor());
    Y_CHECK_NOT_NULL(pInputEyes);
    Y_CHECK_NOT_NULL(pOutputEyes);
    Y_CHECK_HANDLE(pSynthesized, YGrayscaleImageTypeDescriptor());
    if (!(radiusCoef >= 0.5)) return y::raiseOutOfRange(L"radiusCoef");

    const Point2 o1{pOutputEyes->FirstX, pOutputEyes->FirstY};
    const Point2 o2{pOutputEyes->SecondX, pOutputEyes->SecondY};
    const Point2 e1{pInputEyes->FirstX, pInputEyes->FirstY};
    const Point2 e2{pInputEyes->SecondX, pInputEyes->SecondY};
    CylinderWarp warp{{(o1.x + o2.x) / 2, (o1.y + o2.y) / 2}, radiusCoef * distance(o1, o2), Matrix4RotationY(yaw), {}};
    const Matrix4 turn = Matrix4Multiply(Matrix4RotationX(pitch), warp.yaw);

    const Vector4 t1 = Matrix4TransformPoint(turn, cylinderPoint(warp, o1.x, o1.y));
    const Vector4 t2 = Matrix4TransformPoint(turn, cylinderPoint(warp, o2.x, o2.y));
    const Point2 q1{t1[0], t1[1]};
    const Point2 q2{t2[0], t2[1]};
    const YImage& destination = *imageOf(pSynthesized);
    // Turned eyes that coincide (up to rounding, as at a yaw of 90 degrees) leave the
    // similarity undefined.
    const double turnedDistance = distance(q1, q2);
    if (!(turnedDistance > 1e-9 * distance(o1, o2))) {
        fillBlack(destination);
        return 0;
    }
    const double phi = direction(e1, e2) - direction(q1, q2);
    const double scale = distance(e1, e2) / turnedDistance;
    Matrix4 toSource = Matrix4Multiply(Matrix4Translation(e1.x, e1.y), Matrix4ScaleXY(scale));
    toSource = Matrix4Multiply(toSource, Matrix4RotationZ(phi));
    toSource = Matrix4Multiply(toSource, Matrix4Translation(-q1.x, -q1.y));
    warp.toSource = Matrix4Multiply(toSource, turn);

    const YImage& source = *imageOf(pImage);
    for (YUInt32 y = 0; y < destination.height; ++y) {
        YByte* row = rowOf(destination, 0, y);
        for (YUInt32 x = 0; x < destination.width; ++x) row[x] = warpedPixel(source, warp, x, y);
    }
    return 0;
}

YResult NormalizeFaceGeometry(HYImage pImage, const YEyePoint* pFirst, const YEyePoint* pSecond, YDouble yaw,
                              YDouble pitch, HYImage pSynthesized)
{
    Y_CHECK_NOT_NULL(pImage);
    Y_CHECK_NOT_NULL(pFirst);
    Y_CHECK_NOT_NULL(pSecond);
    Y_CHECK_NOT_NULL(pSynthesized);
    const EyePair input{double(pFirst->X), double(pFirst->Y), double(pSecond->X), double(pSecond->Y)};
    return NormalizeFaceGeometryToEyes(pImage, &input, yaw, pitch, NormalizedFaceRadiusCoef, &NormalizedFaceEyes,
                                       pSynthesized);
}
