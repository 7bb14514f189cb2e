// 4 x 4 matrices of doubles in row order acting on homogeneous column vectors
// (x, y, z, 1): the transforms of the geometric normalisation.
#pragma once

#include <array>

using Matrix4 = std::array<std::array<double, 4>, 4>;
using Vector4 = std::array<double, 4>;

// M v.
Vector4 Matrix4TransformPoint(const Matrix4& m, const Vector4& v);

// The product A B (entry i, j = sum over k of A[i][k] B[k][j]).
Matrix4 Matrix4Multiply(const Matrix4& a, const Matrix4& b);

Matrix4 Matrix4Identity();
// Translation by (tx, ty, 0).
Matrix4 Matrix4Translation(double tx, double ty);
// Scaling of x and y by s.
Matrix4 Matrix4ScaleXY(double s);
// Rotation by angle about the z axis (the image plane's own rotation).
Matrix4 Matrix4RotationZ(double angle);
// Rotation by angle about the vertical (y) axis: the yaw.
Matrix4 Matrix4RotationY(double angle);
// Rotation by angle about the horizontal (x) axis: the pitch.
Matrix4 Matrix4RotationX(double angle);
