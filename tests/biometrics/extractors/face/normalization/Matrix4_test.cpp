#include "biometrics/extractors/face/normalization/Matrix4.h"

#include <gtest/gtest.h>

namespace {

TEST(Matrix4, MultiplyAndTransform)
{
    const Matrix4 a{{{1, 2, 0, 3}, {0, 1, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}}};
    const Matrix4 b{{{0, 1, 0, 0}, {1, 0, 0, 5}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    const Matrix4 ab = Matrix4Multiply(a, b);
    const Matrix4 expected{{{2, 1, 0, 13}, {1, 0, 0, 5}, {0, 0, 2, 0}, {0, 0, 0, 1}}};
    EXPECT_EQ(ab, expected);
    EXPECT_EQ(Matrix4TransformPoint(ab, {1, 2, 3, 1}), (Vector4{17, 6, 6, 1}));
    // Products are taken from the left: (A B) v = A (B v).
    EXPECT_EQ(Matrix4TransformPoint(a, Matrix4TransformPoint(b, {1, 2, 3, 1})), (Vector4{17, 6, 6, 1}));
}

} // namespace
