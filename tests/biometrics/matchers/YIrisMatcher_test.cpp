#include "biometrics/matchers/YIrisMatcher.h"

#include "biometrics/matchers/IrisMatcherInternal.h"
#include "core/YParameters.h"
#include "matcher_parameters.h"
#include "support/error_assertions.h"

#include <gtest/gtest.h>

#include <string>

using y::matchers::irisMatcherOf;

namespace {

using ytest::parameterId;

using IrisMatcherTest = ytest::MatcherParametersTest<YIrisMatcherCreate>;

TEST_F(IrisMatcherTest, StartsWithTheDefaultsInTableOrder)
{
    EXPECT_EQ(get<YBool>(YIRISM_PARAMETER_NORMALIZATION_USE), 1);
    EXPECT_EQ(get<YInt32>(YIRISM_PARAMETER_MATCHING_THRESHOLD), 48);
    EXPECT_EQ(get<YBool>(YIRISM_PARAMETER_MATCH_WITH_OCULARA20_RECORDS), 0);
    EXPECT_EQ(get<YInt32>(YIRISM_PARAMETER_MATCHING_SPEED), YIRISM_MATCHING_SPEED_LOW);
    EXPECT_EQ(get<YByte>(YIRISM_PARAMETER_MAXIMAL_ROTATION), 10);
    const auto* pMatcher = irisMatcherOf(matcher);
    EXPECT_EQ(pMatcher->rotationSteps, 5);
    EXPECT_TRUE(pMatcher->radialSearch);
    EXPECT_TRUE(reinterpret_cast<const YIrisRecord*>(pMatcher->probeRecord)->reusable);
    EXPECT_TRUE(reinterpret_cast<const YIrisRecord*>(pMatcher->galleryRecord)->noCopy);

    const YUInt16 order[] = {10200, 10000, 10300, 10001, 10002};
    YInt32 count = 0;
    EXPECT_EQ(YObjectGetParameterW(matcher, parameterId(0, ypcSubParameterCount), &count), 0);
    ASSERT_EQ(count, 5);
    for (YUInt32 i = 0; i < 5; ++i) {
        YUInt16 number = 0;
        EXPECT_EQ(YObjectGetParameterW(matcher, parameterId(0, ypcSubParameterId, i), &number), 0);
        EXPECT_EQ(number, order[i]);
    }
    YWChar name[8] = {};
    EXPECT_GE(YObjectGetParameterW(matcher, parameterId(YIRISM_PARAMETER_MATCHING_SPEED, ypcStdValueName, 1), name), 0);
    EXPECT_EQ(std::wstring(name), L"Medium");
}

TEST_F(IrisMatcherTest, EachSpeedSetsItsSearch)
{
    const struct {
        YInt32 speed;
        YBool radialSearch;
        YInt32 coarseThreshold, refineThreshold;
    } cases[] = {
        {YIRISM_MATCHING_SPEED_MEDIUM, Y_FALSE, 1024, 131072},
        {YIRISM_MATCHING_SPEED_HIGH, Y_FALSE, 1536, Y_INT_MAX},
        {YIRISM_MATCHING_SPEED_LOW, Y_TRUE, 1024, 65536},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(set(YIRISM_PARAMETER_MATCHING_SPEED, c.speed), 0);
        const auto* pMatcher = irisMatcherOf(matcher);
        EXPECT_EQ(pMatcher->radialSearch, c.radialSearch) << c.speed;
        EXPECT_EQ(pMatcher->coarseThreshold, c.coarseThreshold) << c.speed;
        EXPECT_EQ(pMatcher->refineThreshold, c.refineThreshold) << c.speed;
    }
    EXPECT_EQ(set(YIRISM_PARAMETER_MATCHING_SPEED, 64), Y_ERROR_ARGUMENT);
    EXPECT_EQ(set(YIRISM_PARAMETER_MATCHING_THRESHOLD, -1), Y_ERROR_ARGUMENT_OUT_OF_RANGE);
}

TEST_F(IrisMatcherTest, MaximalRotationIsKeptEvenAndInRange)
{
    const struct {
        YByte value;
        YByte read;
    } cases[] = {{11, 10}, {1, 2}, {0, 2}, {128, 126}, {127, 126}, {2, 2}, {64, 64}};
    for (const auto& c : cases) {
        ASSERT_EQ(set(YIRISM_PARAMETER_MAXIMAL_ROTATION, c.value), 0) << int{c.value};
        EXPECT_EQ(get<YByte>(YIRISM_PARAMETER_MAXIMAL_ROTATION), c.read) << int{c.value};
        EXPECT_EQ(irisMatcherOf(matcher)->rotationSteps, c.read / 2);
    }
    EXPECT_Y_ERROR(set(YIRISM_PARAMETER_MAXIMAL_ROTATION, YByte{200}), -12, L"pValue is out of range", L"pValue");
    EXPECT_EQ(get<YByte>(YIRISM_PARAMETER_MAXIMAL_ROTATION), 64);
}

TEST_F(IrisMatcherTest, CopyAndResetCarryTheSpeedAndTheRotation)
{
    HYIrisMatcher other = nullptr;
    ASSERT_EQ(YIrisMatcherCreate(&other), 0);
    ASSERT_EQ(set(YIRISM_PARAMETER_MATCHING_SPEED, YIRISM_MATCHING_SPEED_HIGH), 0);
    ASSERT_EQ(set(YIRISM_PARAMETER_MAXIMAL_ROTATION, YByte{40}), 0);
    ASSERT_EQ(set(YIRISM_PARAMETER_MATCHING_THRESHOLD, 7), 0);
    ASSERT_EQ(YTypeCopyParameters(other, matcher), 0);
    const auto* pOther = irisMatcherOf(other);
    EXPECT_EQ(pOther->rotationSteps, 20);
    EXPECT_EQ(pOther->MatchingSpeed, YIRISM_MATCHING_SPEED_HIGH);
    EXPECT_EQ(pOther->coarseThreshold, 1536);
    EXPECT_EQ(pOther->MatchingThreshold, 7);

    ASSERT_EQ(YObjectResetParameters(other), 0);
    EXPECT_EQ(pOther->rotationSteps, 5);
    EXPECT_EQ(pOther->MatchingSpeed, YIRISM_MATCHING_SPEED_LOW);
    EXPECT_TRUE(pOther->radialSearch);
    EXPECT_EQ(pOther->MatchingThreshold, 48);
    YObjectFree(other);

    EXPECT_Y_ERROR(YIrisMatcherCreate(nullptr), -11, L"phMatcher is NULL", L"phMatcher");
    EXPECT_Y_ERROR(YIrisMatcherIdentifyEnd(nullptr), -11, L"hMatcher is NULL", L"hMatcher");
}

} // namespace
