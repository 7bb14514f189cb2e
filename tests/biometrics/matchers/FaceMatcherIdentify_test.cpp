/*
 * Runs YFaceMatcher through its C interface on records built from random blocks with a set number
 * of agreeing bits, so that the expected scores can be worked out by hand. IdentifyStart loads the
 * probe, each IdentifyNext scores one gallery record against it, and IdentifyEnd closes the
 * identification; Verify compares one pair in a single call and leaves no identification open. The
 * identifying flag is the state these calls share, and several tests read it directly to see what
 * a failure left behind. The last test repeats one comparison with each kernel that the processor
 * runs.
 */
#include "biometrics/matchers/YFaceMatcher.h"

#include "biometrics/matchers/FaceMatcherInternal.h"
#include "core/YParameters.h"
#include "face_blocks.h"
#include "support/error_assertions.h"

#include <gtest/gtest.h>

using namespace ytest;

namespace {

const wchar_t* const invalidOperation = L"Attempted to execute operation that is not valid for the object";

// Each test gets a matcher of its own, so a threshold, speed or limit set in one test does not
// reach the next. Tests that set nothing rely on the matcher's default parameters.
class FaceMatcherIdentifyTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(YFaceMatcherCreate(&matcher), 0); }
    void TearDown() override { YObjectFree(matcher); }

    // The value is passed by address, so T has to be the parameter's own type: YDouble for the
    // threshold, YInt32 for the speed and the block limit. Callers name T explicitly for that
    // reason. A failed assertion here leaves only this helper, not the calling test.
    template <typename T>
    void set(YUInt32 number, T value)
    {
        ASSERT_EQ(YObjectSetParameterW(matcher, Y_PARAMETER_ID(number, 0, 0), &value), 0);
    }

    YDouble verify(const Bytes& probe, const Bytes& gallery)
    {
        // Starts at -1, which is not a possible score, so a call that succeeds without writing its
        // result cannot pass for a score of 0.
        YDouble score = -1.0;
        EXPECT_EQ(YFaceMatcherVerify(matcher, probe.data(), sizeOf(probe), gallery.data(), sizeOf(gallery), &score), 0);
        EXPECT_FALSE(y::matchers::faceMatcherOf(matcher)->identifying);
        return score;
    }

    HYFaceMatcher matcher = nullptr;
    const Bytes base = randomBlock(extractorBlockSize, 1);
};

// A block has 18144 bits. With 10160 agreeing, (10160 / 18144 - 0.4) x 5 = 0.79982, and the
// correction of 0.015 for one block each gives 0.81482. With 9434 the result is 0.61476, which the
// default threshold cuts to 0 until the threshold itself is set to 0. Identical blocks would reach
// 3.015 and are clipped to 1.
TEST_F(FaceMatcherIdentifyTest, ScoresTheWorkedAgreementsOfSingleBlocks)
{
    const Bytes probe = recordOf({base});
    EXPECT_EQ(verify(probe, probe), 1.0);
    EXPECT_NEAR(verify(probe, recordOf({blockAgreeingOn(base, 10160)})), 0.81482, 5e-6);
    EXPECT_EQ(verify(probe, recordOf({blockAgreeingOn(base, 9434)})), 0.0);
    set<YDouble>(YFACEM_PARAMETER_MATCHING_THRESHOLD, 0.0);
    EXPECT_NEAR(verify(probe, recordOf({blockAgreeingOn(base, 9434)})), 0.61476, 5e-6);
}

// Five blocks each at speed Low (5 + 5 > 6): a first pair below 9072 agreeing bits
// ends the comparison, and the identical pair further on is never reached.
TEST_F(FaceMatcherIdentifyTest, StopsEarlyExactlyBelowHalfTheBitsOfTheFirstPair)
{
    // Without this the stopped comparison's score of about 0.47 would be cut to 0, and the test
    // could not tell which pair it came from.
    set<YDouble>(YFACEM_PARAMETER_MATCHING_THRESHOLD, 0.0);
    std::vector<Bytes> probeBlocks, galleryBlocks;
    for (uint32_t i = 0; i < 5; ++i) probeBlocks.push_back(randomBlock(extractorBlockSize, 10 + i));
    for (uint32_t i = 0; i < 5; ++i) galleryBlocks.push_back(randomBlock(extractorBlockSize, 20 + i));
    // The identical pair sits off the diagonal and away from the first pair, so a score of 1
    // proves that the comparison went on past the first pair.
    galleryBlocks[3] = probeBlocks[2];
    const Bytes probe = recordOf(probeBlocks);

    galleryBlocks[0] = blockAgreeingOn(probeBlocks[0], 9071);
    const YDouble stopped = verify(probe, recordOf(galleryBlocks));
    // The first pair alone gives (9071 / 18144 - 0.4) x 5 = 0.49972; the correction for five
    // blocks each takes 0.03 off, leaving 0.46972.
    EXPECT_NEAR(stopped, (9071.0 / 18144 - 0.4) * 5 - 0.03, 1e-12);

    // 9072 is exactly half of 18144 and does not stop the comparison: the limit is strict, and one
    // bit decides between 0.47 and 1.
    galleryBlocks[0] = blockAgreeingOn(probeBlocks[0], 9072);
    EXPECT_EQ(verify(probe, recordOf(galleryBlocks)), 1.0);

    // Two blocks each (2 + 2): speed Low compares every pair, speed High stops.
    galleryBlocks[0] = blockAgreeingOn(probeBlocks[0], 9071);
    const Bytes twoProbe = recordOf({probeBlocks[0], probeBlocks[2]});
    const Bytes twoGallery = recordOf({galleryBlocks[0], galleryBlocks[3]});
    EXPECT_EQ(verify(twoProbe, twoGallery), 1.0);
    set<YInt32>(YFACEM_PARAMETER_MATCHING_SPEED, YFACEM_MATCHING_SPEED_HIGH);
    // The correction depends on the block counts: two blocks each get none, so the term of -0.03
    // from the five-block case is absent here.
    EXPECT_NEAR(verify(twoProbe, twoGallery), (9071.0 / 18144 - 0.4) * 5, 1e-12);
}

TEST_F(FaceMatcherIdentifyTest, LimitsTheComparedBlocksAndCorrectsByTheirNumbers)
{
    set<YDouble>(YFACEM_PARAMETER_MATCHING_THRESHOLD, 0.0);
    const Bytes other = randomBlock(extractorBlockSize, 2);
    const Bytes partner = blockAgreeingOn(base, 10160);
    // The probe's second block matches; limited to its first block, p = 1.
    const Bytes probe = recordOf({other, base});
    const Bytes gallery = recordOf({partner});
    EXPECT_NEAR(verify(probe, gallery), (10160.0 / 18144 - 0.4) * 5, 1e-12); // p = 2, g = 1: no correction
    // The limit stays set for the rest of the test. With it the probe {other, base} is reduced to
    // other, so base, its good match, is not compared, and the score must equal that of a record
    // holding other alone. The correction follows the limited count too, otherwise the two scores
    // would differ by 0.015.
    set<YInt32>(YFACEM_PARAMETER_LIMIT_PROBE_SUBRECORD_COUNT_TO, 1);
    EXPECT_EQ(verify(probe, gallery), verify(recordOf({other}), gallery));
    // p = 1, g = 1: +0.015.
    EXPECT_NEAR(verify(recordOf({base, other}), gallery), 0.81482, 5e-6);
}

// The galleries alternate between good and poor matches and differ in block count, so a best score
// or a block left over from the previous record would show in the next one. The second must fall
// back to 0 after a 1, and the third must rise again.
TEST_F(FaceMatcherIdentifyTest, ReloadsTheGalleryRecordForEveryNext)
{
    const Bytes probe = recordOf({base});
    ASSERT_EQ(YFaceMatcherIdentifyStart(matcher, probe.data(), sizeOf(probe)), 0);
    const Bytes galleries[] = {probe, recordOf({blockAgreeingOn(base, 9434)}), recordOf({base, base}),
                               recordOf({blockAgreeingOn(base, 10160)})};
    YDouble scores[4] = {};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(YFaceMatcherIdentifyNext(matcher, galleries[i].data(), sizeOf(galleries[i]), &scores[i]), 0);
    EXPECT_EQ(scores[0], 1.0);
    EXPECT_EQ(scores[1], 0.0);
    EXPECT_EQ(scores[2], 1.0);
    EXPECT_NEAR(scores[3], 0.81482, 5e-6);
    EXPECT_EQ(YFaceMatcherIdentifyEnd(matcher), 0);
}

TEST_F(FaceMatcherIdentifyTest, EmptyBlocksScoreZero)
{
    FaceRecordLayout layout;
    layout.blockCount = 2;
    const Bytes empty = faceRecord(layout);
    EXPECT_EQ(verify(empty, empty), 0.0);
    // With no blocks there is no pair to compare, and the call still succeeds and writes 0.
    EXPECT_EQ(verify(recordOf({}), recordOf({})), 0.0);
}

// A block size whose bit count does not fit an int32 is refused rather than wrapped,
// even when the records hold no blocks at all.
TEST_F(FaceMatcherIdentifyTest, RefusesBlockSizesBeyondAnInt32OfBits)
{
    FaceRecordLayout layout;
    // 0x10000000 bytes are 2147483648 bits, one more than an int32 holds. The largest size
    // accepted below, 0x0FFFFFFF, gives 2147483640 bits, which still fits.
    layout.blockSize = 0x10000000;
    const Bytes huge = faceRecord(layout);
    YDouble score = -1.0;
    EXPECT_Y_ERROR(YFaceMatcherVerify(matcher, huge.data(), sizeOf(huge), huge.data(), sizeOf(huge), &score),
                   Y_ERROR_OVERFLOW, L"Overflow occured");
    // A refused call leaves the caller's score as it was.
    EXPECT_EQ(score, -1.0);
    layout.blockSize = 0x0FFFFFFF;
    const Bytes largest = faceRecord(layout);
    EXPECT_EQ(YFaceMatcherVerify(matcher, largest.data(), sizeOf(largest), largest.data(), sizeOf(largest), &score), 0);
    EXPECT_EQ(score, 0.0);
}

// The blocks are compared byte for byte, so both sides need the same block size. The mismatch
// fails one IdentifyNext without writing the score, and the probe stays loaded: the next gallery
// record is scored without another start.
TEST_F(FaceMatcherIdentifyTest, RefusesGalleryBlocksOfAnotherSizeAndStaysOpen)
{
    const Bytes probe = recordOf({base});
    const Bytes half = recordOf({randomBlock(extractorBlockSize / 2, 3)});
    ASSERT_EQ(YFaceMatcherIdentifyStart(matcher, probe.data(), sizeOf(probe)), 0);
    YDouble score = -1.0;
    EXPECT_Y_ERROR(YFaceMatcherIdentifyNext(matcher, half.data(), sizeOf(half), &score), Y_ERROR_FAILED,
                   L"Operation failed");
    EXPECT_EQ(score, -1.0);
    EXPECT_EQ(YFaceMatcherIdentifyNext(matcher, probe.data(), sizeOf(probe), &score), 0);
    EXPECT_EQ(score, 1.0);
    EXPECT_EQ(YFaceMatcherIdentifyEnd(matcher), 0);
}

// The order of the calls matters here: the first group runs on an idle matcher, the second inside
// an open identification. Failures in the second group must not close it, which the successful
// IdentifyNext and IdentifyEnd at the bottom confirm.
TEST_F(FaceMatcherIdentifyTest, RefusesBadArgumentsAndStates)
{
    const Bytes probe = recordOf({base});
    const void* bytes = probe.data();
    YDouble score = 0.0;
    EXPECT_Y_ERROR(YFaceMatcherIdentifyStart(nullptr, bytes, 1), Y_ERROR_ARGUMENT_NULL, L"hMatcher is NULL",
                   L"hMatcher");
    EXPECT_Y_ERROR(YFaceMatcherIdentifyStart(matcher, nullptr, 1), Y_ERROR_ARGUMENT_NULL, L"pTemplate is NULL",
                   L"pTemplate");
    // A negative size is refused before it becomes a huge unsigned buffer size.
    EXPECT_Y_ERROR(YFaceMatcherIdentifyStart(matcher, bytes, -1), Y_ERROR_ARGUMENT_OUT_OF_RANGE,
                   L"templateSize is less than zero", L"templateSize");
    EXPECT_Y_ERROR(YFaceMatcherIdentifyNext(matcher, bytes, sizeOf(probe), &score), Y_ERROR_INVALID_OPERATION,
                   invalidOperation);
    EXPECT_Y_ERROR(YFaceMatcherIdentifyEnd(matcher), Y_ERROR_INVALID_OPERATION, invalidOperation);
    // A record that does not read leaves the matcher idle, with the reader's error.
    EXPECT_EQ(YFaceMatcherIdentifyStart(matcher, bytes, 10), Y_ERROR_END_OF_STREAM);
    EXPECT_FALSE(y::matchers::faceMatcherOf(matcher)->identifying);

    ASSERT_EQ(YFaceMatcherIdentifyStart(matcher, bytes, sizeOf(probe)), 0);
    // A second start is refused and leaves the running identification running.
    EXPECT_Y_ERROR(YFaceMatcherIdentifyStart(matcher, bytes, sizeOf(probe)), Y_ERROR_INVALID_OPERATION,
                   invalidOperation);
    EXPECT_Y_ERROR(YFaceMatcherIdentifyNext(matcher, bytes, sizeOf(probe), nullptr), Y_ERROR_ARGUMENT_NULL,
                   L"pScore is NULL", L"pScore");
    EXPECT_Y_ERROR(YFaceMatcherIdentifyNext(matcher, bytes, -5, &score), Y_ERROR_ARGUMENT_OUT_OF_RANGE,
                   L"templateSize is less than zero", L"templateSize");
    // Three bytes are too few for a record, so the reader's own error comes back. Unlike a start
    // that cannot read its probe, this leaves the identification open.
    EXPECT_EQ(YFaceMatcherIdentifyNext(matcher, bytes, 3, &score), Y_ERROR_END_OF_STREAM);
    EXPECT_EQ(YFaceMatcherIdentifyNext(matcher, bytes, sizeOf(probe), &score), 0);
    EXPECT_EQ(YFaceMatcherIdentifyEnd(matcher), 0);
}

// Verify has to close the identification whether the probe or the gallery fails, and closing it
// must not replace the error already recorded. Both the returned code and the last error are
// therefore checked.
TEST_F(FaceMatcherIdentifyTest, VerifyEndsOnEveryPathAndKeepsTheFailure)
{
    const Bytes probe = recordOf({base});
    const Bytes half = recordOf({randomBlock(extractorBlockSize / 2, 3)});
    YDouble score = 0.0;
    EXPECT_EQ(YFaceMatcherVerify(matcher, probe.data(), sizeOf(probe), half.data(), sizeOf(half), &score),
              Y_ERROR_FAILED);
    EXPECT_TRUE(hasError(Y_ERROR_FAILED, L"Operation failed"));
    EXPECT_FALSE(y::matchers::faceMatcherOf(matcher)->identifying);
    EXPECT_EQ(YFaceMatcherVerify(matcher, probe.data(), 4, probe.data(), sizeOf(probe), &score),
              Y_ERROR_END_OF_STREAM);
    EXPECT_EQ(lastCode(), Y_ERROR_END_OF_STREAM);
    // A verify during an identification is refused, and ends it.
    ASSERT_EQ(YFaceMatcherIdentifyStart(matcher, probe.data(), sizeOf(probe)), 0);
    EXPECT_Y_ERROR(YFaceMatcherVerify(matcher, probe.data(), sizeOf(probe), probe.data(), sizeOf(probe), &score),
                   Y_ERROR_INVALID_OPERATION, invalidOperation);
    EXPECT_FALSE(y::matchers::faceMatcherOf(matcher)->identifying);
}

// The kernels count alike, so every kernel gives the matcher the same scores.
TEST(FaceMatcherKernels, EveryKernelScoresAlike)
{
    const Bytes base = randomBlock(extractorBlockSize, 4);
    const Bytes probe = recordOf({base, randomBlock(extractorBlockSize, 5)});
    const Bytes gallery = recordOf({blockAgreeingOn(base, 11000), randomBlock(extractorBlockSize, 6)});
    std::vector<YDouble> scores;
    for (auto kind : y::matchers::bitAgreementKernelsWidestFirst) {
        if (!y::matchers::isBitAgreementKernelSupported(kind)) continue;
        // The ceiling is shared by the whole process and is read when a matcher is created. It is
        // lowered just for the creation and raised again straight after; the matcher keeps the
        // kernel it took, as the comparison of the kernel pointers shows.
        y::matchers::limitBitAgreementKernels(kind);
        HYFaceMatcher matcher = nullptr;
        ASSERT_EQ(YFaceMatcherCreate(&matcher), 0);
        y::matchers::limitBitAgreementKernels(y::matchers::widestBitAgreementKernel);
        EXPECT_EQ(y::matchers::faceMatcherOf(matcher)->kernel, y::matchers::bitAgreementKernelOf(kind));
        YDouble score = 0.0;
        EXPECT_EQ(YFaceMatcherVerify(matcher, probe.data(), sizeOf(probe), gallery.data(), sizeOf(gallery), &score), 0);
        scores.push_back(score);
        YObjectFree(matcher);
    }
    ASSERT_FALSE(scores.empty());
    // Equal scores would also come from kernels that all count nothing, so the first score must be
    // above 0 before the others are compared with it. The comparison is exact because the kernels
    // return whole bit counts.
    EXPECT_GT(scores[0], 0.0);
    for (YDouble score : scores) EXPECT_EQ(score, scores[0]);
}

} // namespace
