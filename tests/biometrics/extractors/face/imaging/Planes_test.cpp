/*
 * Checks the life of byte and double planes: wrapping existing pixels, allocating, reshaping,
 * assigning and freeing. Width, height and buffer must change together, and a failed allocation
 * must leave an empty plane. The tests free what they allocate, since a plane is released by an
 * explicit call.
 */
#include "biometrics/extractors/face/imaging/Planes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Planes, WrapAllocAndFree)
{
    YByte pixels[6] = {};
    BytePlane wrapped;
    // The wrapped plane points at the local array without copying it, so it is not freed here.
    BytePlaneWrap(&wrapped, pixels, 3, 2);
    EXPECT_EQ(wrapped.Width, 3);
    EXPECT_EQ(wrapped.Height, 2);
    EXPECT_EQ(wrapped.Pixels, pixels);

    BytePlane bytes;
    ASSERT_EQ(BytePlaneAlloc(&bytes, 4, 3), 0);
    EXPECT_EQ(bytes.Width, 4);
    EXPECT_EQ(bytes.Height, 3);
    std::memset(bytes.Pixels, 7, 12);
    BytePlaneFree(&bytes);
    EXPECT_EQ(bytes.Pixels, nullptr);
    EXPECT_EQ(bytes.Width, 0);
    BytePlaneFree(&bytes); // an empty plane is allowed

    DoublePlane doubles;
    ASSERT_EQ(DoublePlaneAlloc(&doubles, 2, 2), 0);
    doubles.Pixels[3] = 1.5;
    DoublePlaneFree(&doubles);
    EXPECT_EQ(doubles.Pixels, nullptr);
}

TEST(Planes, FailedAllocationLeavesTheEmptyPlane)
{
    BytePlane bytes;
    // A negative size is refused as an argument, with a different code from a size that is valid
    // but too large.
    EXPECT_EQ(BytePlaneAlloc(&bytes, -1, 3), -12);
    EXPECT_EQ(bytes.Pixels, nullptr);
    DoublePlane doubles;
    // 2^62 doubles: more bytes than the address space holds.
    EXPECT_EQ(DoublePlaneAlloc(&doubles, 0x7fffffff, 0x7fffffff), -4);
    EXPECT_EQ(doubles.Pixels, nullptr);
    EXPECT_EQ(doubles.Width, 0);
    EXPECT_EQ(doubles.Height, 0);
}

TEST(Planes, ReshapeKeepsTheBufferOnlyForTheSameSampleCount)
{
    BytePlane plane;
    ASSERT_EQ(BytePlaneAlloc(&plane, 4, 3), 0);
    std::memset(plane.Pixels, 9, 12);
    YByte* const buffer = plane.Pixels;

    ASSERT_EQ(BytePlaneReshape(&plane, 6, 2), 0);
    // 4 x 3 and 6 x 2 both hold 12 samples, so the buffer and its contents stay and only the shape
    // changes.
    EXPECT_EQ(plane.Pixels, buffer);
    EXPECT_EQ(plane.Width, 6);
    EXPECT_EQ(plane.Height, 2);
    EXPECT_EQ(plane.Pixels[11], 9);

    ASSERT_EQ(BytePlaneReshape(&plane, 5, 5), 0);
    EXPECT_EQ(plane.Width, 5);
    for (int i = 0; i < 25; ++i) ASSERT_EQ(plane.Pixels[i], 0) << i; // a new buffer is zero-filled
    BytePlaneFree(&plane);
}

TEST(Planes, AssignReshapesAndCopies)
{
    const YByte source[6] = {1, 2, 3, 4, 5, 6};
    BytePlane plane;
    ASSERT_EQ(BytePlaneAssign(&plane, 3, 2, source), 0);
    EXPECT_EQ(plane.Width, 3);
    EXPECT_EQ(plane.Height, 2);
    EXPECT_EQ(std::memcmp(plane.Pixels, source, 6), 0);
    // Going from 6 samples to 2 changes the count, so the plane is reshaped before samples 5 and 6
    // are copied in.
    ASSERT_EQ(BytePlaneAssign(&plane, 2, 1, source + 4), 0);
    EXPECT_EQ(plane.Pixels[0], 5);
    EXPECT_EQ(plane.Pixels[1], 6);
    BytePlaneFree(&plane);
}

} // namespace
