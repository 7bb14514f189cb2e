// Division by a pixel count through its reciprocal: the quotient of the integer division
// for every sum the count's pixels can reach, down to the largest remainders.
#include "biometrics/extractors/face/imaging/ExactReciprocal.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The sums at which a rounded-up reciprocal errs first: the largest remainder below
// every multiple of d up to 255 d, and 255 d itself. Returns how many were wrong.
int wrongQuotients(YUInt64 d)
{
    const YUInt64 reciprocal = y::face::reciprocalOf(d);
    int wrong = 0;
    for (YUInt64 q = 0; q <= 255; ++q) {
        for (YUInt64 n : {q * d, q * d + d - 1}) {
            if (n > 255 * d) continue;
            if (y::face::divideByReciprocal(static_cast<YUInt32>(n), reciprocal) != n / d) ++wrong;
        }
    }
    return wrong;
}

TEST(ExactReciprocal, everyCountUpTo5000DividesEverySumExactly)
{
    int wrong = 0;
    for (YUInt64 d = 1; d <= 5000; ++d) wrong += wrongQuotients(d);
    EXPECT_EQ(wrong, 0);
}

TEST(ExactReciprocal, largeCountsUpToTheBoundDivideExactly)
{
    const std::vector<YUInt64> counts = {4096 * 4096, 4099 * 4099, 4100 * 4100, 16777213, 8388593, 1 << 23,
                                         y::face::maxRegionPixels - 1, y::face::maxRegionPixels};
    for (YUInt64 d : counts) EXPECT_EQ(wrongQuotients(d), 0) << d;
}

} // namespace
