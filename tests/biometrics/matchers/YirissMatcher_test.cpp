#include "biometrics/matchers/YirissMatcher.h"

#include "biometrics/matchers/IrisMatcherInternal.h"
#include "biometrics/matchers/IrissMatcherInternal.h"
#include "core/YParameters.h"
#include "matcher_parameters.h"
#include "support/error_assertions.h"

#include <gtest/gtest.h>

#include <string>

using y::matchers::irisMatcherOf;
using y::matchers::irissMatcherOf;

namespace {

using ytest::parameterId;

constexpr YInt32 recordPart = YIRISSM_PART_YIRISM;

using IrissMatcherTest = ytest::MatcherParametersTest<YirissMatcherCreate>;

const y::matchers::IrisMatcher& recordMatcher(HYirissMatcher hMatcher)
{
    return *irisMatcherOf(irissMatcherOf(hMatcher)->templateMatcher);
}

TEST_F(IrissMatcherTest, StartsWithTheDefaultsAndTheRecordThresholdHeldAtZero)
{
    EXPECT_EQ(get<YInt32>(YIRISSM_PARAMETER_MATCHING_THRESHOLD), 48);
    EXPECT_EQ(get<YInt32>(YIRISSM_PARAMETER_MIN_MATCHED_IRIS_COUNT), 255);
    EXPECT_EQ(get<YInt32>(YIRISSM_PARAMETER_MIN_MATCHED_IRIS_COUNT_THRESHOLD), 24);
    EXPECT_EQ(recordMatcher(matcher).MatchingThreshold, 0);
    EXPECT_LT(set<YInt32>(YIRISSM_PARAMETER_MIN_MATCHED_IRIS_COUNT, 0), 0);
    EXPECT_LT(set<YInt32>(YIRISSM_PARAMETER_MIN_MATCHED_IRIS_COUNT, 256), 0);
    EXPECT_LT(set<YInt32>(YIRISSM_PARAMETER_MATCHING_THRESHOLD, -1), 0);
    YWChar name[32] = {};
    EXPECT_EQ(YTypeGetNameW(YirissMatcherTypeDescriptor(), name), 13);
    EXPECT_EQ(std::wstring(name), L"YirissMatcher");
    ASSERT_EQ(YirissMatcherTypeDescriptor()->partCount, 1);
    EXPECT_EQ(std::wstring(YirissMatcherTypeDescriptor()->partTable[0].name), L"Yirism");
    EXPECT_Y_ERROR(YirissMatcherCreate(nullptr), Y_ERROR_ARGUMENT_NULL, L"phMatcher is NULL", L"phMatcher");
    EXPECT_Y_ERROR(YirissMatcherIdentifyEnd(nullptr), Y_ERROR_ARGUMENT_NULL, L"hMatcher is NULL", L"hMatcher");
    EXPECT_Y_ERROR(YirissMatcherIdentifyEnd(irissMatcherOf(matcher)->templateMatcher), Y_ERROR_ARGUMENT,
                   L"hMatcher type is not the one that is expected", L"hMatcher");
}

TEST_F(IrissMatcherTest, PartOneIsTheRecordMatcherWithItsThresholdHeld)
{
    const YInt32 speed = YIRISM_MATCHING_SPEED_HIGH;
    ASSERT_EQ(YObjectSetParameterWithPartW(matcher, recordPart, parameterId(YIRISM_PARAMETER_MATCHING_SPEED), &speed),
              0);
    EXPECT_EQ(recordMatcher(matcher).MatchingSpeed, YIRISM_MATCHING_SPEED_HIGH);
    YBool readOnly = Y_FALSE;
    EXPECT_EQ(YObjectGetParameterWithPartW(
                  matcher, recordPart, parameterId(YIRISM_PARAMETER_MATCHING_THRESHOLD, ypcIsReadOnly), &readOnly),
              0);
    EXPECT_EQ(readOnly, Y_TRUE);
    YInt32 threshold = 10;
    EXPECT_Y_ERROR(YObjectSetParameterWithPartW(matcher, recordPart,
                                                parameterId(YIRISM_PARAMETER_MATCHING_THRESHOLD), &threshold),
                   Y_ERROR_PARAMETER_READ_ONLY, L"Attempted to set read-only parameter");
    EXPECT_EQ(recordMatcher(matcher).MatchingThreshold, 0);
    EXPECT_Y_ERROR(YObjectGetParameterWithPartW(matcher, 2, parameterId(YIRISM_PARAMETER_MATCHING_SPEED), &threshold),
                   Y_ERROR_ARGUMENT, L"Invalid argument");
}

TEST_F(IrissMatcherTest, ResetAndCopyCoverTheRecordMatcherParameters)
{
    HYirissMatcher source = nullptr;
    ASSERT_EQ(YirissMatcherCreate(&source), 0);
    const YInt32 count = 3;
    const YInt32 speed = YIRISM_MATCHING_SPEED_HIGH;
    ASSERT_EQ(YObjectSetParameterW(source, parameterId(YIRISSM_PARAMETER_MIN_MATCHED_IRIS_COUNT), &count), 0);
    ASSERT_EQ(YObjectSetParameterWithPartW(source, recordPart, parameterId(YIRISM_PARAMETER_MATCHING_SPEED), &speed),
              0);
    ASSERT_EQ(YTypeCopyParameters(matcher, source), 0);
    EXPECT_EQ(get<YInt32>(YIRISSM_PARAMETER_MIN_MATCHED_IRIS_COUNT), 3);
    EXPECT_EQ(recordMatcher(matcher).MatchingSpeed, YIRISM_MATCHING_SPEED_HIGH);
    EXPECT_EQ(recordMatcher(matcher).MatchingThreshold, 0);
    ASSERT_EQ(YObjectResetParameters(matcher), 0);
    EXPECT_EQ(get<YInt32>(YIRISSM_PARAMETER_MIN_MATCHED_IRIS_COUNT), 255);
    EXPECT_EQ(recordMatcher(matcher).MatchingSpeed, YIRISM_MATCHING_SPEED_LOW);
    EXPECT_EQ(recordMatcher(matcher).MatchingThreshold, 0);

    irissMatcherOf(matcher)->identifying = Y_TRUE;
    EXPECT_EQ(YTypeCopyParameters(matcher, source), Y_ERROR_INVALID_OPERATION);
    EXPECT_EQ(set<YInt32>(YIRISSM_PARAMETER_MATCHING_THRESHOLD, 0), Y_ERROR_INVALID_OPERATION);
    EXPECT_EQ(YObjectSetParameterWithPartW(matcher, recordPart, parameterId(YIRISM_PARAMETER_MATCHING_SPEED), &speed),
              Y_ERROR_INVALID_OPERATION);
    irissMatcherOf(matcher)->identifying = Y_FALSE;
    YObjectFree(source);
}

} // namespace
