#include "biometrics/extractors/face/features/GaborFeaturesEncode.h"

#include "point_vectors.h"
#include "support/error_assertions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

using namespace ytest;

// The set bits of a point code.
std::set<int> setBits(const std::vector<YByte>& code)
{
    std::set<int> bits;
    for (int i = 0; i < 8 * static_cast<int>(code.size()); ++i)
        if (bitOf(code, i)) bits.insert(i);
    return bits;
}

TEST(GaborFeaturesEncode, BlockSizes)
{
    EXPECT_EQ(GaborFeatureBlockSize(81, 8, 16), 2268);
    EXPECT_EQ(GaborFeatureBlockSize(1, 8, 16), 28);
    EXPECT_EQ(GaborFeatureBlockSize(1, 2, 3), 1);  // 6 bits take a whole byte
    EXPECT_EQ(GaborFeatureBlockSize(3, 3, 3), 5);  // 36 bits
    EXPECT_EQ(GaborFeatureBlockSize(0, 8, 16), -1);
    EXPECT_EQ(GaborFeatureBlockSize(81, 1, 16), -1);
    EXPECT_EQ(GaborFeatureBlockSize(81, 8, 0), -1);
    EXPECT_EQ(GaborFeatureBlockSize(0x7fffffff, 8, 16), -1);
}

// One magnitude raised above the others of its point: its orientation bit is the only
// one set (the magnitude before it is now smaller), its scale bit against s + 2 is set,
// and against s - 2 every other orientation's bit is set (scale s's mean has risen).
TEST(GaborFeaturesEncode, EachOrientationAndScaleBit)
{
    for (int s = 0; s < scales; ++s) {
        for (int o = 0; o < orientations; ++o) {
            PointVector v = uniformPoint(1.0);
            magnitude(v, s, o) = 2.0;
            std::set<int> expected{16 * s + o};
            if (s + 2 < scales) expected.insert(128 + 16 * s + o);
            if (s >= 2)
                for (int other = 0; other < orientations; ++other)
                    if (other != o) expected.insert(128 + 16 * (s - 2) + other);
            const std::vector<YByte> code = encoded(v.data(), 1);
            ASSERT_EQ(code.size(), 28u);
            EXPECT_EQ(setBits(code), expected) << "scale " << s << ", orientation " << o;
        }
    }
}

// Bits fill each byte from its least significant bit, and every point starts on its
// own 28 bytes.
TEST(GaborFeaturesEncode, PacksLeastSignificantBitFirstPointByPoint)
{
    PointVector first = uniformPoint(1.0);
    magnitude(first, 0, 3) = 2.0; // orientation bit 3, scale bit 128 + 3
    PointVector second = uniformPoint(1.0);
    magnitude(second, 1, 0) = 2.0; // orientation bit 16, scale bit 144
    std::vector<YDouble> points(first);
    points.insert(points.end(), second.begin(), second.end());
    std::vector<YByte> expected(56, 0);
    expected[0] = 0x08;
    expected[16] = 0x08;
    expected[28 + 2] = 0x01;
    expected[28 + 18] = 0x01;
    EXPECT_EQ(encoded(points.data(), 2), expected);
}

TEST(GaborFeaturesEncode, EqualMagnitudesGiveNoBits)
{
    const PointVector v = uniformPoint(7.25);
    EXPECT_EQ(encoded(v.data(), 1), std::vector<YByte>(28, 0));

    // One scale all equal among random ones: its 16 orientation bits are 0.
    std::vector<YDouble> random = randomPoints(1, 3);
    for (int o = 0; o < orientations; ++o) random[1 + 16 * 5 + o] = 4.0;
    const std::vector<YByte> code = encoded(random.data(), 1);
    EXPECT_EQ(code[10], 0);
    EXPECT_EQ(code[11], 0);
}

// Hand-made tables: every magnitude of table c is 1 except m(0, c) = 0.25, so dividing
// by table c sets orientation bit c of a uniform point, which shows the table chosen.
// With the point's magnitudes uniform every table's sum is the same, and its norm alone
// orders the correlations (a smaller norm correlates higher; norm 0 correlates 0).
class ClusterChoice : public ::testing::Test {
protected:
    static constexpr int tableCount = 3;
    static constexpr int pointCount = 2;

    std::vector<YDouble> values = std::vector<YDouble>(tableCount * pointCount * vectorLength, 1.0);
    ClusterTableSet tables{values.data(), tableCount, pointCount, vectorLength};

    void setNorms(int point, std::array<YDouble, tableCount> norms)
    {
        for (int c = 0; c < tableCount; ++c) {
            YDouble* t = values.data() + (c * pointCount + point) * vectorLength;
            t[0] = norms[c];
            t[1 + c] = 0.25;
        }
    }

    // The table that each of the two points took.
    std::array<int, pointCount> chosenTables(const PointVector& first, const PointVector& second)
    {
        std::vector<YDouble> points(first);
        points.insert(points.end(), second.begin(), second.end());
        const std::vector<YByte> block = encoded(points.data(), pointCount, &tables);
        std::array<int, pointCount> chosen{-1, -1};
        for (int p = 0; p < pointCount; ++p)
            for (int c = 0; c < tableCount; ++c)
                if (bitOf(block, p * 224 + c)) chosen[p] = c;
        return chosen;
    }
};

TEST_F(ClusterChoice, FirstStrictlyGreaterCorrelationWins)
{
    struct Case {
        std::array<YDouble, tableCount> norms;
        int expected;
    };
    const Case cases[] = {
        {{10, 10, 10}, 0}, // ties keep the first
        {{10, 5, 5}, 1},   // the later equal one does not replace it
        {{10, 20, 5}, 2},
        {{5, 20, 10}, 0},
        {{0, 1e6, 0}, 1},  // a table of norm 0 correlates 0, below any positive one
        {{0, 0, 0}, 0},    // all 0: the first is above the starting -1
    };
    for (const Case& c : cases) {
        setNorms(0, c.norms);
        setNorms(1, {1, 2, 3}); // the second point has its own vectors: table 0
        EXPECT_EQ(chosenTables(uniformPoint(1.0), uniformPoint(1.0)), (std::array<int, 2>{c.expected, 0}))
            << c.norms[0] << " " << c.norms[1] << " " << c.norms[2];
    }
}

TEST_F(ClusterChoice, PointOfNormZeroTakesTableZero)
{
    setNorms(0, {10, 1, 1});
    setNorms(1, {10, 1, 1});
    PointVector zero = uniformPoint(1.0);
    zero[0] = 0;
    EXPECT_EQ(chosenTables(zero, uniformPoint(1.0)), (std::array<int, 2>{0, 1}));
}

// Tables whose magnitudes are all 1 divide by 1 and change no bit: encoding with them is
// encoding without cluster normalisation.
TEST(GaborFeaturesEncode, TablesOfOnesAreTheIdentity)
{
    const std::vector<YDouble> points = randomPoints(blockPoints, 11);
    constexpr int tableCount = 6;
    std::vector<YDouble> ones(static_cast<size_t>(tableCount) * blockPoints * vectorLength, 1.0);
    for (size_t v = 0; v < ones.size(); v += vectorLength) ones[v] = std::sqrt(128.0);
    const ClusterTableSet tables{ones.data(), tableCount, blockPoints, vectorLength};
    YByte* clustered = nullptr;
    YByte* plain = nullptr;
    YInt32 clusteredSize = 0;
    YInt32 plainSize = 0;
    ASSERT_EQ(GaborFeaturesEncodeWithClusters(points.data(), blockPoints, scales, orientations, &tables, &clustered,
                                              &clusteredSize),
              0);
    Block ownedClustered(clustered);
    ASSERT_EQ(GaborFeaturesEncode(points.data(), blockPoints, scales, orientations, Y_FALSE, &plain, &plainSize), 0);
    Block ownedPlain(plain);
    ASSERT_EQ(clusteredSize, blockBytes);
    ASSERT_EQ(plainSize, blockBytes);
    EXPECT_EQ(std::vector<YByte>(clustered, clustered + blockBytes), std::vector<YByte>(plain, plain + blockBytes));
}

TEST(GaborFeaturesEncode, Errors)
{
    const std::vector<YDouble> points = randomPoints(2, 5);
    YByte* block = reinterpret_cast<YByte*>(1);
    YInt32 size = -1;
    EXPECT_Y_ERROR(GaborFeaturesEncode(nullptr, 2, scales, orientations, Y_FALSE, &block, &size), -11,
                   L"pResponses is NULL", L"pResponses");
    EXPECT_EQ(block, nullptr);
    EXPECT_Y_ERROR(GaborFeaturesEncode(points.data(), 2, scales, orientations, Y_FALSE, nullptr, &size), -11,
                   L"ppBlock is NULL", L"ppBlock");
    EXPECT_Y_ERROR(GaborFeaturesEncode(points.data(), 2, scales, orientations, Y_FALSE, &block, nullptr), -11,
                   L"pBlockSize is NULL", L"pBlockSize");
    EXPECT_EQ(GaborFeaturesEncode(points.data(), 0, scales, orientations, Y_FALSE, &block, &size), -12);
    EXPECT_EQ(GaborFeaturesEncode(points.data(), 2, 1, orientations, Y_FALSE, &block, &size), -12);
    // The compiled-in tables hold vectors of 129 and 81 points.
    EXPECT_Y_ERROR(GaborFeaturesEncode(points.data(), 2, 4, orientations, Y_TRUE, &block, &size), -10,
                   L"pClusters is invalid", L"pClusters");
    const std::vector<YDouble> many = randomPoints(82, 6);
    EXPECT_EQ(GaborFeaturesEncode(many.data(), 82, scales, orientations, Y_TRUE, &block, &size), -10);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(size, -1);
}

} // namespace
