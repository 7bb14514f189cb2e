#include "biometrics/extractors/face/StreamLiveness.h"
#include "support/error_assertions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// An n x n matrix with `others` off the diagonal, `neighbours` between frames j and j + 1
// and the diagonal 0.
std::vector<YDouble> matrixOf(YInt32 n, YDouble others, YDouble neighbours)
{
    std::vector<YDouble> m(static_cast<size_t>(n) * n, others);
    for (YInt32 j = 0; j < n; ++j) {
        m[static_cast<size_t>(j) * n + j] = 0;
        if (j + 1 < n) m[static_cast<size_t>(j) * n + j + 1] = m[static_cast<size_t>(j + 1) * n + j] = neighbours;
    }
    return m;
}

TEST(AgreementMatrix, SizeIsCountedIn64Bits)
{
    YSizeType bytes = 0;
    ASSERT_EQ(AgreementMatrixBytes(23170, &bytes), Y_OK);
    EXPECT_EQ(bytes, 4294791200u);
    // 23171 x 23171 x 8 passes 32 bits by 194632; 65536 x 65536 x 8 wraps to 0 in them.
    for (YInt32 n : {23171, 65536, INT32_MAX}) {
        EXPECT_Y_ERROR(AgreementMatrixBytes(n, &bytes), Y_ERROR_OUT_OF_MEMORY, L"Out of memory");
    }
}

TEST(AgreementMatrix, HoldsTheShareOfAgreeingBitsOfEveryPair)
{
    const YByte zeros[2] = {0x00, 0x00}, ones[2] = {0xFF, 0xFF}, half[2] = {0x0F, 0xF0}, low[2] = {0x00, 0xFF};
    const YByte* blocks[] = {zeros, ones, half, low, zeros};
    AgreementMatrix matrix;
    ASSERT_EQ(matrix.fill(blocks, 5, 2), Y_OK);
    ASSERT_EQ(matrix.size(), 5);
    const YDouble expected[5][5] = {{0, 0, 0.5, 0.5, 1},
                                    {0, 0, 0.5, 0.5, 0},
                                    {0.5, 0.5, 0, 0.5, 0.5},
                                    {0.5, 0.5, 0.5, 0, 0.5},
                                    {1, 0, 0.5, 0.5, 0}};
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) EXPECT_EQ(matrix.entries()[i * 5 + j], expected[i][j]) << i << ", " << j;
    }
}

struct VoteCase {
    const char* name;
    std::vector<YDouble> matrix;
    bool live;
};

// Vote 1: the smallest non-zero agreement is at least 0.5; vote 2: the ten smallest
// non-zero ones, summed and divided by ten, at least 0.506; vote 3: the neighbours'
// agreements weighted over windows of nine average at least 0.295.
std::vector<VoteCase> voteCases()
{
    std::vector<VoteCase> cases = {
        {"all three hold", matrixOf(11, 1, 1), true},
        {"every entry 0", matrixOf(11, 0, 0), false},
        {"none holds", matrixOf(11, 0.3, 0.3), false},
        {"votes 1 and 2 hold, 3 fails", matrixOf(11, 0.6, 0.6), true},
        {"vote 1 holds at 0.5 exactly, 2 and 3 fail", matrixOf(11, 0.5, 0.5), false},
        {"votes 1 and 3 hold, 2 fails", matrixOf(11, 0.5, 1), true},
        {"vote 3 alone", matrixOf(11, 0.4, 1), false},
        // Neighbours of 0.62 weigh 0.2955 on average, of 0.61 0.2908.
        {"votes 1 and 3 hold at the bound of 3", matrixOf(11, 0.5, 0.62), true},
        {"vote 1 alone, 3 just below its bound", matrixOf(11, 0.5, 0.61), false},
    };
    // Fewer than ten non-zero entries are still divided by ten: six agreements of 1 make
    // 0.6, four make 0.4.
    std::vector<YDouble> six = matrixOf(11, 0, 0), four = matrixOf(11, 0, 0);
    for (int j = 0; j < 3; ++j) six[j * 11 + j + 1] = six[(j + 1) * 11 + j] = 1;
    for (int j = 0; j < 2; ++j) four[j * 11 + j + 1] = four[(j + 1) * 11 + j] = 1;
    cases.push_back({"six non-zero entries", six, true});
    cases.push_back({"four non-zero entries", four, false});
    return cases;
}

TEST(AgreementMatrixLivenessVote, TwoOfThreeVotesSayLive)
{
    for (const VoteCase& c : voteCases()) {
        EXPECT_EQ(AgreementMatrixLivenessVote(c.matrix.data(), 11), c.live) << c.name;
    }
}

struct ScoreCase {
    const char* name;
    YInt32 n;
    std::vector<YDouble> matrix;
    YInt32 stability;
    YDouble score;
};

TEST(StreamLivenessScore, GrowsWithTheDisagreementAndTheStillBackground)
{
    const ScoreCase cases[] = {
        {"one frame: no pair", 1, {0}, 0, 0},
        {"mean agreement 0", 2, matrixOf(2, 0, 0), 0, 125},
        {"mean agreement 0.5", 3, matrixOf(3, 0.5, 0.5), 0, 0},
        {"identical frames", 3, matrixOf(3, 1, 1), 0, 0},
        {"mean agreement 0.25", 2, matrixOf(2, 0.25, 0.25), 0, 62.5},
        {"a still background", 2, matrixOf(2, 0.25, 0.25), 10, 87.5},
        {"a restless background", 2, matrixOf(2, 0.25, 0.25), -30, 0},
        {"10 frames are not put to the vote", 10, matrixOf(10, 0.5, 0.5), 30, 75},
        {"11 frames failing the vote", 11, matrixOf(11, 0.5, 0.5), 30, 0},
        // 10 neighbour pairs of 1 and 45 pairs of 0.5: mean agreement 32.5 / 55.
        {"11 frames passing the vote", 11, matrixOf(11, 0.5, 1), 30, ((1000 * (1 - 32.5 / 55) + 300) * 0.5 - 250) * 0.5},
    };
    for (const ScoreCase& c : cases) {
        EXPECT_DOUBLE_EQ(StreamLivenessScore(c.matrix.data(), c.n, c.stability), c.score) << c.name;
    }
}

TEST(ChooseAgreeingFrames, TakesTheFramesThatAgreeMostWithThoseLeft)
{
    // Frames 0, 1 and 2 agree, 3 stands apart. Frame 1 agrees most (1.5); then 0 and 2
    // agree equally with 2 and 3 (0.625) and the lower index wins; then 2 and 3 tie again.
    const std::vector<YDouble> matrix = {0,    0.75,  0.5,   0.125, //
                                         0.75, 0,     0.625, 0.125, //
                                         0.5,  0.625, 0,     0.125, //
                                         0.125, 0.125, 0.125, 0};
    const struct {
        YInt32 count;
        std::vector<YInt32> chosen;
    } cases[] = {{1, {1}}, {2, {0, 1}}, {3, {0, 1, 2}}, {4, {0, 1, 2, 3}}, {16, {0, 1, 2, 3}}};
    for (const auto& c : cases) EXPECT_EQ(ChooseAgreeingFrames(matrix.data(), 4, c.count), c.chosen) << c.count;
}

} // namespace
