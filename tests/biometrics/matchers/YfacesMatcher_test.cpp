/*
 * Checks that the faces matcher has its own matching threshold while the record matcher inside it,
 * reached as part 1, has its threshold held at 0. Tests send parameters through the W and A calls
 * and confirm several outcomes in the internal structs. Copy and reset have to act on both levels
 * without moving the held 0. While the identifying flag is set, changes at either level are
 * refused.
 */
#include "biometrics/matchers/YfacesMatcher.h"

#include "biometrics/matchers/FaceMatcherInternal.h"
#include "biometrics/matchers/FacesMatcherInternal.h"
#include "biometrics/matchers/YFaceMatcher.h"
#include "core/YParameters.h"
#include "support/error_assertions.h"

#include <gtest/gtest.h>

#include <string>

using y::matchers::faceMatcherOf;
using y::matchers::facesMatcherOf;

namespace {

// Takes the code before the index, the reverse of Y_PARAMETER_ID, so that callers can leave the
// index out. The two must be swapped when passed on.
constexpr YParameterId id(YUInt32 number, YUInt32 code = ypcValue, YUInt32 index = 0)
{
    return Y_PARAMETER_ID(number, index, code);
}

constexpr YInt32 recordPart = YFACESM_PART_YFACEM;

// Gives each test a fresh matcher at its defaults and frees it afterwards. Tests that need a
// second matcher create and free it themselves.
class FacesMatcherTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(YfacesMatcherCreate(&matcher), 0); }
    void TearDown() override { YObjectFree(matcher); }

    // Reads the record matcher's field directly, so the checks don't depend on the parameter calls
    // under test.
    YDouble recordThreshold() { return faceMatcherOf(facesMatcherOf(matcher)->templateMatcher)->MatchingThreshold; }

    HYfacesMatcher matcher = nullptr;
};

TEST_F(FacesMatcherTest, StartsWithItsThresholdAndTheRecordThresholdHeldAtZero)
{
    // Starts at 0.0 so that the 0.625 can only come from the call.
    YDouble threshold = 0.0;
    EXPECT_EQ(YObjectGetParameterW(matcher, id(YFACESM_PARAMETER_MATCHING_THRESHOLD), &threshold), 0);
    EXPECT_EQ(threshold, 0.625);
    EXPECT_EQ(recordThreshold(), 0.0);
    YWChar name[32] = {};
    EXPECT_EQ(YTypeGetNameW(YfacesMatcherTypeDescriptor(), name), 13);
    EXPECT_EQ(std::wstring(name), L"YfacesMatcher");
    EXPECT_EQ(YfacesMatcherTypeDescriptor()->partCount, 1);
    EXPECT_EQ(std::wstring(YfacesMatcherTypeDescriptor()->partTable[0].name), L"Yfacem");
    EXPECT_EQ(YfacesMatcherCreate(nullptr), Y_ERROR_ARGUMENT_NULL);
}

TEST_F(FacesMatcherTest, PartOneReachesTheRecordMatcherInBothForms)
{
    YInt32 speed = YFACEM_MATCHING_SPEED_HIGH;
    EXPECT_EQ(YObjectSetParameterWithPartW(matcher, recordPart, id(YFACEM_PARAMETER_MATCHING_SPEED), &speed), 0);
    EXPECT_EQ(faceMatcherOf(facesMatcherOf(matcher)->templateMatcher)->MatchingSpeed, YFACEM_MATCHING_SPEED_HIGH);
    // Written through the A call and read back through the W call. The value is passed along
    // without arithmetic, so an exact comparison of the doubles holds.
    YDouble low = 0.3;
    EXPECT_EQ(YObjectSetParameterWithPartA(matcher, recordPart, id(YFACEM_PARAMETER_NORMALIZATION_SCORE_LOW), &low),
              0);
    YDouble read = 0.0;
    EXPECT_EQ(YObjectGetParameterWithPartW(matcher, recordPart, id(YFACEM_PARAMETER_NORMALIZATION_SCORE_LOW), &read),
              0);
    EXPECT_EQ(read, 0.3);
    char name[32] = {};
    // The result is the length of the name, 13, without the terminator.
    EXPECT_EQ(YObjectGetParameterWithPartA(matcher, recordPart, id(YFACEM_PARAMETER_MATCHING_SPEED, ypcName), name),
              13);
    EXPECT_EQ(std::string(name), "MatchingSpeed");
    // Type-level reads go to the record matcher's type.
    YInt32 valueType = 0;
    EXPECT_EQ(YTypeGetParameterW(YfacesMatcherTypeDescriptor(), nullptr, recordPart,
                                 id(YFACEM_PARAMETER_MATCHING_SPEED, ypcValueType), &valueType),
              0);
    EXPECT_EQ(valueType, ypvtInt32);
}

TEST_F(FacesMatcherTest, HoldsTheRecordThresholdReadOnlyAndRefusesOtherParts)
{
    YBool readOnly = Y_FALSE;
    const YParameterId isReadOnly = id(YFACEM_PARAMETER_MATCHING_THRESHOLD, ypcIsReadOnly);
    EXPECT_EQ(YObjectGetParameterWithPartW(matcher, recordPart, isReadOnly, &readOnly), 0);
    EXPECT_EQ(readOnly, Y_TRUE);
    EXPECT_EQ(YObjectGetParameterWithPartA(matcher, recordPart, isReadOnly, nullptr), Y_ERROR_ARGUMENT_NULL);
    YDouble threshold = 0.5;
    const YParameterId thresholdId = id(YFACEM_PARAMETER_MATCHING_THRESHOLD);
    EXPECT_Y_ERROR(YObjectSetParameterWithPartW(matcher, recordPart, thresholdId, &threshold),
                   Y_ERROR_PARAMETER_READ_ONLY, L"Attempted to set read-only parameter");
    EXPECT_Y_ERROR(YObjectSetParameterWithPartA(matcher, recordPart, thresholdId, &threshold),
                   Y_ERROR_PARAMETER_READ_ONLY, L"Attempted to set read-only parameter");
    // The refused 0.5 must not have been stored by either call.
    EXPECT_EQ(recordThreshold(), 0.0);
    // The type has one part, so 2 leads nowhere. The same id gives a read-only error on part 1, so
    // the argument error here is about the part number.
    EXPECT_Y_ERROR(YObjectSetParameterWithPartW(matcher, 2, thresholdId, &threshold), Y_ERROR_ARGUMENT,
                   L"Invalid argument");
    EXPECT_Y_ERROR(YObjectGetParameterWithPartW(matcher, 2, thresholdId, &threshold), Y_ERROR_ARGUMENT,
                   L"Invalid argument");
}

TEST_F(FacesMatcherTest, ResetAndCopyCoverTheRecordMatcherParameters)
{
    HYfacesMatcher source = nullptr;
    ASSERT_EQ(YfacesMatcherCreate(&source), 0);
    // Both values differ from the defaults, 0.625 and Y_INT_MAX, so the copy and the later reset
    // are each visible.
    YDouble threshold = 0.3;
    YInt32 limit = 2;
    ASSERT_EQ(YObjectSetParameterW(source, id(YFACESM_PARAMETER_MATCHING_THRESHOLD), &threshold), 0);
    ASSERT_EQ(YObjectSetParameterWithPartW(source, recordPart, id(YFACEM_PARAMETER_LIMIT_PROBE_SUBRECORD_COUNT_TO),
                                           &limit),
              0);
    EXPECT_EQ(YTypeCopyParameters(matcher, source), 0);
    EXPECT_EQ(facesMatcherOf(matcher)->MatchingThreshold, 0.3);
    EXPECT_EQ(faceMatcherOf(facesMatcherOf(matcher)->templateMatcher)->LimitProbeSubrecordCountTo, 2);
    EXPECT_EQ(recordThreshold(), 0.0);

    // Reset restores both levels, yet the record threshold has to come out at the held 0.
    EXPECT_EQ(YObjectResetParameters(matcher), 0);
    EXPECT_EQ(facesMatcherOf(matcher)->MatchingThreshold, 0.625);
    EXPECT_EQ(faceMatcherOf(facesMatcherOf(matcher)->templateMatcher)->LimitProbeSubrecordCountTo, Y_INT_MAX);
    EXPECT_EQ(recordThreshold(), 0.0);
    YObjectFree(source);
}

TEST_F(FacesMatcherTest, RefusesChangesWhileIdentifying)
{
    HYfacesMatcher source = nullptr;
    ASSERT_EQ(YfacesMatcherCreate(&source), 0);
    // Set by hand, with no identification running. The same 0.3 and the same speed are accepted in
    // the tests above, so the flag is what makes these calls fail.
    facesMatcherOf(matcher)->identifying = Y_TRUE;
    YDouble threshold = 0.3;
    YInt32 speed = YFACEM_MATCHING_SPEED_HIGH;
    EXPECT_EQ(YObjectSetParameterW(matcher, id(YFACESM_PARAMETER_MATCHING_THRESHOLD), &threshold),
              Y_ERROR_INVALID_OPERATION);
    EXPECT_EQ(YObjectSetParameterWithPartW(matcher, recordPart, id(YFACEM_PARAMETER_MATCHING_SPEED), &speed),
              Y_ERROR_INVALID_OPERATION);
    EXPECT_EQ(YTypeCopyParameters(matcher, source), Y_ERROR_INVALID_OPERATION);
    // Cleared so that TearDown frees an idle matcher.
    facesMatcherOf(matcher)->identifying = Y_FALSE;
    YObjectFree(source);
}

} // namespace
