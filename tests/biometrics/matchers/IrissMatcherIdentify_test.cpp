#include "biometrics/matchers/IrissMatcherInternal.h"
#include "biometrics/matchers/RecordCountFusion.h"
#include "biometrics/matchers/YirissMatcher.h"

#include "core/YMemory.h"
#include "core/YParameters.h"
#include "iris_codes.h"
#include "support/error_assertions.h"

#include <gtest/gtest.h>

#include <memory>

using y::matchers::irissMatcherOf;
using namespace ytest;

namespace {

constexpr YParameterId id(YUInt32 number) { return Y_PARAMETER_ID(number, 0, ypcValue); }

// Eye positions of the saved records: 0 unknown, 1 and 2 the two eyes.
constexpr YByte unknownEye = 0, leftEye = 1, rightEye = 2;

struct DetailsFree {
    void operator()(YirissMatchingDetails* pDetails) const { YirissMatchingDetailsFree(pDetails); }
};
using DetailsHolder = std::unique_ptr<YirissMatchingDetails, DetailsFree>;

class IrissMatcherIdentifyTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(YirissMatcherCreate(&matcher), 0); }
    void TearDown() override { YObjectFree(matcher); }

    void set(YUInt32 number, YInt32 value) { ASSERT_EQ(YObjectSetParameterW(matcher, id(number), &value), 0); }

    YResult start(const Bytes& probe, YirissMatchingDetails** ppDetails = nullptr)
    {
        return YirissMatcherIdentifyStart(matcher, probe.data(), savedSize(probe), ppDetails);
    }

    YInt32 next(const Bytes& gallery, YirissMatchingDetails* pDetails = nullptr)
    {
        YInt32 score = -1;
        EXPECT_EQ(YirissMatcherIdentifyNext(matcher, gallery.data(), savedSize(gallery), pDetails, &score), 0);
        return score;
    }

    YInt32 verify(const Bytes& probe, const Bytes& gallery)
    {
        YInt32 score = -1;
        EXPECT_EQ(YirissMatcherVerify(matcher, probe.data(), savedSize(probe), gallery.data(), savedSize(gallery),
                                      nullptr, &score),
                  0);
        EXPECT_FALSE(irissMatcherOf(matcher)->identifying);
        return score;
    }

    HYirissMatcher matcher = nullptr;
    // Two eyes of one person, as enrolled and as seen again (turned, 20 % of the bits
    // flipped), and an eye of someone else.
    const IrisCodes left = randomIrisCodes(1);
    const IrisCodes right = randomIrisCodes(2);
    const IrisCodes leftAgain = genuineCodes(left, 2, 0.2, 11);
    const IrisCodes rightAgain = genuineCodes(right, -1, 0.2, 12);
    const IrisCodes stranger = randomIrisCodes(3);
};

TEST_F(IrissMatcherIdentifyTest, TwoEyesMatchTheirSecondSightingAndFuseWithTheIrisWeights)
{
    set(YIRISSM_PARAMETER_MATCHING_THRESHOLD, 0);
    const Bytes probe = irisTemplate({irisRecordOf(left, 0x0501, leftEye), irisRecordOf(right, 0x0501, rightEye)});
    const Bytes gallery =
        irisTemplate({irisRecordOf(rightAgain, 0x0501, rightEye), irisRecordOf(leftAgain, 0x0501, leftEye)});

    YirissMatchingDetails* pDetails = nullptr;
    ASSERT_EQ(start(probe, &pDetails), 0);
    DetailsHolder details(pDetails);
    ASSERT_EQ(details->itemCount, 2);
    const YInt32 score = next(gallery, details.get());
    EXPECT_EQ(details->score, score);
    // Each eye is found at its own place in the gallery.
    EXPECT_EQ(details->items[0].galleryRecordIndex, 1);
    EXPECT_EQ(details->items[1].galleryRecordIndex, 0);
    for (YInt32 i = 0; i < 2; ++i) {
        EXPECT_GT(details->items[i].score, 48);
        ASSERT_NE(details->items[i].details, nullptr);
        EXPECT_EQ(details->items[i].details->score, details->items[i].score);
    }
    EXPECT_EQ(score, y::matchers::fusedRecordScore(2, details->items[0].score + details->items[1].score,
                                                   y::matchers::irisRecordCountWeight));
    // A stranger's eye scores 0 and resets the items.
    EXPECT_EQ(next(irisTemplate({irisRecordOf(stranger)}), details.get()), 0);
    EXPECT_EQ(details->items[0].galleryRecordIndex, -1);
    EXPECT_EQ(details->items[1].details->score, 0);
    // Next and end leave the error record as they found it when they succeed.
    EXPECT_EQ(YirissMatcherIdentifyEnd(nullptr), Y_ERROR_ARGUMENT_NULL);
    EXPECT_EQ(next(gallery, details.get()), score);
    ASSERT_EQ(YirissMatcherIdentifyEnd(matcher), 0);
    EXPECT_EQ(ytest::lastCode(), Y_ERROR_ARGUMENT_NULL);

    // One probe record of one eye: its best score itself.
    const Bytes oneEye = irisRecordOf(left, 0x0501, leftEye);
    ASSERT_EQ(start(oneEye, &pDetails), 0);
    DetailsHolder single(pDetails);
    EXPECT_EQ(next(gallery, single.get()), single->items[0].score);
    ASSERT_EQ(YirissMatcherIdentifyEnd(matcher), 0);

    // The details save and read back, nested record details included.
    void* saved = nullptr;
    YSizeType size = 0;
    ASSERT_EQ(YirissMatchingDetailsSaveToMemory(details.get(), &saved, &size), 0);
    EXPECT_EQ(size, 6u + 2u * (7u + 5u));
    YirissMatchingDetails* pRead = nullptr;
    ASSERT_EQ(YirissMatchingDetailsCreateFromMemory(saved, size, &pRead), 0);
    DetailsHolder read(pRead);
    YMemFree(saved);
    EXPECT_EQ(read->score, score);
    ASSERT_EQ(read->itemCount, 2);
    EXPECT_EQ(read->items[0].galleryRecordIndex, 1);
    ASSERT_NE(read->items[1].details, nullptr);
    EXPECT_EQ(read->items[1].details->score, details->items[1].score);
}

TEST_F(IrissMatcherIdentifyTest, EyePositionsDecideWhatIsComparedAndEveryProbeRecordCounts)
{
    set(YIRISSM_PARAMETER_MATCHING_THRESHOLD, 0);
    const Bytes probe = irisTemplate({irisRecordOf(left, 0x0501, leftEye), irisRecordOf(right, 0x0501, rightEye)});
    YirissMatchingDetails* pDetails = nullptr;
    ASSERT_EQ(start(probe, &pDetails), 0);
    DetailsHolder details(pDetails);

    // The left eye filed as a right eye is never compared with the left probe record.
    EXPECT_EQ(next(irisRecordOf(leftAgain, 0x0501, rightEye), details.get()), 0);
    EXPECT_EQ(details->items[0].galleryRecordIndex, -1);
    // Filed with an unknown eye it is compared with both; the right probe record finds
    // nothing and still counts.
    const YInt32 score = next(irisRecordOf(leftAgain, 0x0501, unknownEye), details.get());
    EXPECT_EQ(details->items[0].galleryRecordIndex, 0);
    EXPECT_EQ(details->items[1].score, 0);
    EXPECT_EQ(score, y::matchers::fusedRecordScore(2, details->items[0].score, y::matchers::irisRecordCountWeight));
    EXPECT_LT(score, details->items[0].score);
    ASSERT_EQ(YirissMatcherIdentifyEnd(matcher), 0);

    // An unknown probe eye is compared with either eye.
    EXPECT_GT(verify(irisRecordOf(left, 0x0501, unknownEye), irisRecordOf(leftAgain, 0x0501, rightEye)), 48);
}

TEST_F(IrissMatcherIdentifyTest, EmptyTemplatesScoreZero)
{
    const Bytes empty = irisTemplate({});
    const Bytes eye = irisRecordOf(left);
    EXPECT_EQ(verify(empty, eye), 0);
    EXPECT_EQ(verify(eye, empty), 0);
    EXPECT_EQ(verify(empty, empty), 0);
    EXPECT_GT(verify(eye, irisTemplate({irisRecordOf(leftAgain)})), 48);
    YirissMatchingDetails* pDetails = nullptr;
    ASSERT_EQ(start(empty, &pDetails), 0);
    DetailsHolder details(pDetails);
    EXPECT_EQ(details->itemCount, 0);
    EXPECT_EQ(next(eye, details.get()), 0);
    ASSERT_EQ(YirissMatcherIdentifyEnd(matcher), 0);
}

TEST_F(IrissMatcherIdentifyTest, MinMatchedIrisCountStopsAWeakStart)
{
    set(YIRISSM_PARAMETER_MATCHING_THRESHOLD, 0);
    // The first probe record finds only a stranger; the second its own eye.
    const Bytes probe = irisTemplate({irisRecordOf(stranger), irisRecordOf(right)});
    const Bytes gallery = irisTemplate({irisRecordOf(rightAgain)});
    const YInt32 full = verify(probe, gallery);
    EXPECT_GT(full, 24);
    set(YIRISSM_PARAMETER_MIN_MATCHED_IRIS_COUNT, 1);
    EXPECT_EQ(verify(probe, gallery), 0);
    // With the test after the second record the fused score passes it.
    set(YIRISSM_PARAMETER_MIN_MATCHED_IRIS_COUNT, 2);
    EXPECT_EQ(verify(probe, gallery), full);
    set(YIRISSM_PARAMETER_MIN_MATCHED_IRIS_COUNT_THRESHOLD, full + 1);
    EXPECT_EQ(verify(probe, gallery), 0);
}

TEST_F(IrissMatcherIdentifyTest, RefusesCallsOutOfTurnAndForeignDetails)
{
    const Bytes probe = irisTemplate({irisRecordOf(left), irisRecordOf(right)});
    YInt32 score = -1;
    EXPECT_EQ(YirissMatcherIdentifyNext(matcher, probe.data(), savedSize(probe), nullptr, &score),
              Y_ERROR_INVALID_OPERATION);
    EXPECT_EQ(YirissMatcherIdentifyEnd(matcher), Y_ERROR_INVALID_OPERATION);
    EXPECT_EQ(YirissMatcherIdentifyStart(matcher, nullptr, 10, nullptr), Y_ERROR_ARGUMENT_NULL);
    EXPECT_LT(YirissMatcherIdentifyStart(matcher, probe.data(), 7, nullptr), 0);
    EXPECT_FALSE(irissMatcherOf(matcher)->identifying);

    YirissMatchingDetails* pOwn = nullptr;
    ASSERT_EQ(start(probe, &pOwn), 0);
    DetailsHolder own(pOwn);
    YirissMatchingDetails* pForeign = nullptr;
    ASSERT_EQ(y::matchers::YirissMatchingDetailsCreate(2, &pForeign), 0);
    DetailsHolder foreign(pForeign);
    EXPECT_Y_ERROR(YirissMatcherIdentifyNext(matcher, probe.data(), savedSize(probe), foreign.get(), &score),
                   Y_ERROR_ARGUMENT, L"pDetails is invalid", L"pDetails");
    EXPECT_EQ(YirissMatcherIdentifyNext(matcher, probe.data(), savedSize(probe), nullptr, nullptr),
              Y_ERROR_ARGUMENT_NULL);
    EXPECT_LT(YirissMatcherIdentifyNext(matcher, probe.data(), 12, nullptr, &score), 0);
    // A record of the older features version is refused by the record matcher.
    const Bytes older = irisRecordOf(left, 0x0001);
    EXPECT_Y_ERROR(YirissMatcherIdentifyNext(matcher, older.data(), savedSize(older), own.get(), &score),
                   Y_ERROR_FAILED, L"Cannot match with template which was generated by Oculara 2.0");
    EXPECT_TRUE(irissMatcherOf(matcher)->identifying);
    // A second start is refused and ends the running identification.
    EXPECT_EQ(start(probe), Y_ERROR_INVALID_OPERATION);
    EXPECT_FALSE(irissMatcherOf(matcher)->identifying);
    EXPECT_EQ(irissMatcherOf(matcher)->probeRecordCount, 0);
    EXPECT_EQ(irissMatcherOf(matcher)->scratchDetails, nullptr);

    // Verify ends on every path and hands out no details on failure.
    YirissMatchingDetails* pVerified = own.get();
    EXPECT_EQ(YirissMatcherVerify(matcher, probe.data(), savedSize(probe), older.data(), savedSize(older), &pVerified,
                                  &score),
              Y_ERROR_FAILED);
    EXPECT_EQ(pVerified, nullptr);
    EXPECT_FALSE(irissMatcherOf(matcher)->identifying);
}

} // namespace
