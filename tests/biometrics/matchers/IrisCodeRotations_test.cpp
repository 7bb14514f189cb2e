/*
 * Checks ring rotation of iris codes against the reference rotation of the test helpers, first for
 * single turns and then for the tables of turned versions built from the fine and the coarse code.
 */
#include "biometrics/matchers/IrisCodeRotations.h"

#include "biometrics/matchers/IrisCodes.h"
#include "iris_codes.h"

#include <gtest/gtest.h>

using namespace ytest;

namespace {

TEST(IrisCodeRotations, RotatesEveryRingBitByBit)
{
    const Bytes code = randomBytes(fineCodeWidth * 3, 5); // three rings
    for (int bits : {1, 2, 3, 7, -1, -2, -7}) {
        Bytes rotated(code.size());
        // The result goes to a separate buffer, so code stays intact for the reference and the
        // next shift.
        y::matchers::rotateRings(code.data(), fineCodeWidth, 3, bits, rotated.data());
        EXPECT_EQ(rotated, rotatedRings(code, fineCodeWidth, bits)) << bits;
    }
}

// Version v holds the code turned by v - centre steps, for every version.
TEST(IrisCodeRotations, BuildsVersionsAroundTheCentre)
{
    const IrisCodes codes = randomIrisCodes(3);
    constexpr int c = 3;
    using namespace y::matchers;
    // Versions lie back to back: version v starts at v * fineCodeSize.
    Bytes fine(static_cast<size_t>(fineVersionCount(c) * fineCodeSize));
    Bytes coarse(static_cast<size_t>(coarseVersionCount(c) * coarseCodeSize));
    buildRotatedVersions(codes.fine.data(), fineRingBytes, fineRings, fineStepBits, fineCentre(c), fineVersionCount(c),
                         fine.data());
    buildRotatedVersions(codes.coarse.data(), coarseRingBytes, coarseRings, coarseStepBits, coarseCentre(c),
                         coarseVersionCount(c), coarse.data());
    for (int v = 0; v < fineVersionCount(c); ++v) {
        const Bytes version(fine.begin() + v * fineCodeSize, fine.begin() + (v + 1) * fineCodeSize);
        // One fine step is two bits, written out here instead of using fineStepBits. The version
        // at the centre is the unturned code; its neighbours are turned by -2 and 2 bits.
        EXPECT_EQ(version, rotatedRings(codes.fine, fineRingBytes, 2 * (v - fineCentre(c)))) << v;
    }
    for (int v = 0; v < coarseVersionCount(c); ++v) {
        const Bytes version(coarse.begin() + v * coarseCodeSize, coarse.begin() + (v + 1) * coarseCodeSize);
        EXPECT_EQ(version, rotatedCodes(codes, v - coarseCentre(c)).coarse) << v;
    }
}

} // namespace
