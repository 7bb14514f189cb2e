/*
 * Builds 4 x 4 transforms and combines or applies them by plain sums of products. Points are
 * column vectors, so Matrix4Multiply(a, b) lets b act first, and a chain is written with its last
 * step leftmost. Angles are in radians.
 */
#include "biometrics/extractors/face/normalization/Matrix4.h"

#include <cmath>

Vector4 Matrix4TransformPoint(const Matrix4& m, const Vector4& v)
{
    Vector4 result{};
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 4; ++k) result[i] += m[i][k] * v[k];
    }
    return result;
}

Matrix4 Matrix4Multiply(const Matrix4& a, const Matrix4& b)
{
    Matrix4 result{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            for (int k = 0; k < 4; ++k) result[i][j] += a[i][k] * b[k][j];
        }
    }
    return result;
}

Matrix4 Matrix4Identity() { return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}; }

// The offsets sit in the last column, so they take effect in proportion to the vector's fourth
// component, 1 for a point.
Matrix4 Matrix4Translation(double tx, double ty) { return {{{1, 0, 0, tx}, {0, 1, 0, ty}, {0, 0, 1, 0}, {0, 0, 0, 1}}}; }

Matrix4 Matrix4ScaleXY(double s) { return {{{s, 0, 0, 0}, {0, s, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}; }

Matrix4 Matrix4RotationZ(double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return {{{c, -s, 0, 0}, {s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

Matrix4 Matrix4RotationY(double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return {{{c, 0, s, 0}, {0, 1, 0, 0}, {-s, 0, c, 0}, {0, 0, 0, 1}}};
}

// A positive angle takes (0, 1, 0) to (0, cos, -sin), so the y axis turns towards negative z.
Matrix4 Matrix4RotationX(double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return {{{1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 0, 0, 1}}};
}
