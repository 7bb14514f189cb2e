/*
 * Checks the fusion matcher, which joins sub-matchers for fingers, faces, irises and palms,
 * through its exported calls and by reading its internal structs. Parameters travel by part
 * number: a call on the fusion matcher is passed to a sub-matcher and, for some parts, on to the
 * record matcher inside it. The sub-matchers' own thresholds have to stay at 0 after creation,
 * refused writes, copying and reset. Setting the identifying flag makes parameter changes fail
 * until it is cleared.
 */
#include "biometrics/matchers/YMatcher.h"

#include "biometrics/matchers/FacesMatcherInternal.h"
#include "biometrics/matchers/FingersMatcherInternal.h"
#include "biometrics/matchers/FusionMatcherInternal.h"
#include "biometrics/matchers/IrissMatcherInternal.h"
#include "biometrics/matchers/YMatchers.h"
#include "core/YParameters.h"
#include "matcher_parameters.h"
#include "support/error_assertions.h"
#include "support/library_info_assertions.h"

#include <gtest/gtest.h>

#include <string>

using y::matchers::facesMatcherOf;
using y::matchers::fingersMatcherOf;
using y::matchers::fusionMatcherOf;
using y::matchers::irissMatcherOf;

namespace {

using ytest::parameterId;

using FusionMatcherTest = ytest::MatcherParametersTest<YMatcherCreate>;

// Gives read access to the fusion struct behind a handle, so that a test can reach the sub-matcher
// handles it holds. The reference is const; tests that change a field call fusionMatcherOf
// themselves.
const y::matchers::FusionMatcher& fusion(HYMatcher hMatcher) { return *fusionMatcherOf(hMatcher); }

// The four sub-matchers' own thresholds, all held at 0.
void expectSubThresholdsHeld(HYMatcher hMatcher)
{
    EXPECT_EQ(fingersMatcherOf(fusion(hMatcher).fingersMatcher)->MatchingThreshold, 0);
    EXPECT_EQ(facesMatcherOf(fusion(hMatcher).facesMatcher)->MatchingThreshold, 0.0);
    EXPECT_EQ(irissMatcherOf(fusion(hMatcher).irisesMatcher)->MatchingThreshold, 0);
    // The palms matcher is unwrapped as a fingers matcher because it is the same type with its
    // palm flag set.
    EXPECT_EQ(fingersMatcherOf(fusion(hMatcher).palmsMatcher)->MatchingThreshold, 0);
}

TEST(YMatchers, LibraryInformation)
{
    ytest::expectLibraryInfo(YMatchersGetInfoW, YMatchersGetInfoA,
                             {L"Yarvelle Biometric Template Matchers 3.1", L"Yarvelle Biometrics", 3, 1, 1, 0});
}

TEST_F(FusionMatcherTest, StartsWithTheDefaultsAndFourSubMatchersHeldAtZero)
{
    EXPECT_EQ(get<YInt32>(YM_PARAMETER_FUSION_TYPE), YM_FUSION_TYPE_FUSE_ALWAYS);
    EXPECT_EQ(get<YDouble>(YM_PARAMETER_FACES_MATCHING_THRESHOLD), 0.6);
    EXPECT_EQ(get<YDouble>(YM_PARAMETER_FACES_B), 0.55);
    EXPECT_EQ(get<YInt32>(YM_PARAMETER_FACES_K), 400);
    EXPECT_EQ(get<YInt32>(YM_PARAMETER_IRISES_MATCHING_THRESHOLD), 12);
    EXPECT_EQ(get<YInt32>(YM_PARAMETER_MATCHING_THRESHOLD), 48);
    EXPECT_EQ(fusion(matcher).fusionWeight, 1000);
    expectSubThresholdsHeld(matcher);
    // palm starts as the opposite of the first expected answer, and the first answer is the
    // opposite of the second, so a call that returns 0 without writing its result is caught both
    // times.
    YBool palm = Y_FALSE;
    EXPECT_EQ(YfingersMatcherIsPalm(fusion(matcher).palmsMatcher, &palm), 0);
    EXPECT_EQ(palm, Y_TRUE);
    EXPECT_EQ(YfingersMatcherIsPalm(fusion(matcher).fingersMatcher, &palm), 0);
    EXPECT_EQ(palm, Y_FALSE);

    YWChar name[32] = {};
    EXPECT_EQ(YTypeGetNameW(YMatcherGetType(), name), 8);
    EXPECT_EQ(std::wstring(name), L"YMatcher");
    const wchar_t* const partNames[] = {L"Fingers", L"Fingers+Yfingerm", L"Faces",  L"Faces+Yfacem",
                                        L"Irises",  L"Irises+Yirism",    L"Palms",  L"Palms+Yfingerm"};
    // The tens digit picks the sub-matcher and the units digit the level: 30 is the irises matcher
    // itself, 31 is its part 1, the record matcher inside it.
    const YInt32 partIds[] = {10, 11, 20, 21, 30, 31, 40, 41};
    // A mismatch has to stop the test here, since the loop below indexes the table up to entry 7.
    ASSERT_EQ(YMatcherGetType()->partCount, 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(YMatcherGetType()->partTable[i].id, partIds[i]);
        EXPECT_EQ(std::wstring(YMatcherGetType()->partTable[i].name), partNames[i]);
    }

    // FusionType's standard values.
    YWChar valueName[64] = {};
    YInt32 valueCount = 0;
    EXPECT_GE(YObjectGetParameterW(matcher, parameterId(YM_PARAMETER_FUSION_TYPE, ypcStdValueCount), &valueCount), 0);
    EXPECT_EQ(valueCount, 3);
    // Index 1 selects the second of the three values; the returned 20 is the length of its name
    // without the terminator.
    EXPECT_EQ(YObjectGetParameterW(matcher, parameterId(YM_PARAMETER_FUSION_TYPE, ypcStdValueName, 1), valueName), 20);
    EXPECT_EQ(std::wstring(valueName), L"SelectByFaceThenFuse");
    EXPECT_LT(set<YInt32>(YM_PARAMETER_FUSION_TYPE, 3), 0);
    EXPECT_LT(set<YDouble>(YM_PARAMETER_FACES_B, 1.5), 0);
    EXPECT_LT(set<YInt32>(YM_PARAMETER_FACES_K, -1), 0);

    EXPECT_Y_ERROR(YMatcherCreate(nullptr), Y_ERROR_ARGUMENT_NULL, L"phMatcher is NULL", L"phMatcher");
    EXPECT_Y_ERROR(YMatcherIdentifyEnd(nullptr), Y_ERROR_ARGUMENT_NULL, L"hMatcher is NULL", L"hMatcher");
    // A faces matcher handle is a live object of another type, so this call gets past the null
    // check and has to fail on the type check.
    EXPECT_Y_ERROR(YMatcherIdentifyEnd(fusion(matcher).facesMatcher), Y_ERROR_ARGUMENT,
                   L"hMatcher type is not the one that is expected", L"hMatcher");
}

TEST_F(FusionMatcherTest, PartsReachTheSubMatchersWithTheirThresholdsHeld)
{
    // Part 12 is the fingers matcher's part 2, which it does not have.
    const YInt32 count = 3;
    ASSERT_EQ(YObjectSetParameterWithPartW(matcher, YM_PART_FINGERS,
                                           parameterId(YFINGERSM_PARAMETER_MIN_MATCHED_FINGER_COUNT), &count),
              0);
    EXPECT_EQ(fingersMatcherOf(fusion(matcher).fingersMatcher)->MinMatchedFingerCount, 3);
    // Fingers and palms matchers share a type and its parameter ids, so the untouched 255 shows
    // that the write above reached one instance and not the other.
    EXPECT_EQ(fingersMatcherOf(fusion(matcher).palmsMatcher)->MinMatchedFingerCount, 255);
    ASSERT_EQ(YObjectSetParameterWithPartW(matcher, YM_PART_IRISES,
                                           parameterId(YIRISSM_PARAMETER_MIN_MATCHED_IRIS_COUNT), &count),
              0);
    EXPECT_EQ(irissMatcherOf(fusion(matcher).irisesMatcher)->MinMatchedIrisCount, 3);
    const YInt32 speed = YIRISM_MATCHING_SPEED_HIGH;
    // Part 31 takes two steps: the fusion matcher hands it to the irises matcher as part 1, which
    // hands it to its record matcher. Writing with the W call and reading with the A call shows
    // that both reach the same value.
    ASSERT_EQ(YObjectSetParameterWithPartW(matcher, YM_PART_IRISES_YIRISM,
                                           parameterId(YIRISM_PARAMETER_MATCHING_SPEED), &speed),
              0);
    YInt32 read = 0;
    ASSERT_EQ(YObjectGetParameterWithPartA(matcher, YM_PART_IRISES_YIRISM,
                                           parameterId(YIRISM_PARAMETER_MATCHING_SPEED), &read),
              0);
    EXPECT_EQ(read, YIRISM_MATCHING_SPEED_HIGH);
    // The record matchers' own held thresholds stay held through two levels.
    YInt32 threshold = 5;
    EXPECT_EQ(YObjectSetParameterWithPartW(matcher, YM_PART_PALMS_YFINGERM,
                                           parameterId(YFINGERM_PARAMETER_MATCHING_THRESHOLD), &threshold),
              Y_ERROR_PARAMETER_READ_ONLY);
    EXPECT_EQ(YObjectGetParameterWithPartW(matcher, 12, parameterId(100), &read), Y_ERROR_ARGUMENT);

    for (YInt32 part : {YM_PART_FINGERS, YM_PART_FACES, YM_PART_IRISES, YM_PART_PALMS}) {
        SCOPED_TRACE(part);
        YBool readOnly = Y_FALSE;
        EXPECT_EQ(YObjectGetParameterWithPartW(matcher, part, parameterId(100, ypcIsReadOnly), &readOnly), 0);
        EXPECT_EQ(readOnly, Y_TRUE);
        EXPECT_EQ(YObjectGetParameterWithPartW(matcher, part, parameterId(100, ypcIsReadOnly), nullptr),
                  Y_ERROR_ARGUMENT_NULL);
        EXPECT_Y_ERROR(YObjectSetParameterWithPartW(matcher, part, parameterId(100), &threshold),
                       Y_ERROR_PARAMETER_READ_ONLY, L"Attempted to set read-only parameter");
        EXPECT_Y_ERROR(YObjectSetParameterWithPartA(matcher, part, parameterId(100), &threshold),
                       Y_ERROR_PARAMETER_READ_ONLY, L"Attempted to set read-only parameter");
    }
    // Repeats the faces write with a double, the type of that threshold, so the refusal can't be
    // put down to the integer passed in the loop.
    const YDouble faceThreshold = 0.5;
    EXPECT_EQ(YObjectSetParameterWithPartW(matcher, YM_PART_FACES, parameterId(100), &faceThreshold),
              Y_ERROR_PARAMETER_READ_ONLY);
    expectSubThresholdsHeld(matcher);
    // None of these leads to a sub-matcher: 5 and 9 have tens digit 0, 50 has tens digit 5, and -1
    // is negative.
    for (YInt32 part : {5, 9, 50, -1}) {
        EXPECT_Y_ERROR(YObjectSetParameterWithPartW(matcher, part, parameterId(100), &threshold), Y_ERROR_ARGUMENT,
                       L"Invalid argument");
        EXPECT_EQ(YObjectGetParameterWithPartW(matcher, part, parameterId(100), &read), Y_ERROR_ARGUMENT);
    }
}

TEST_F(FusionMatcherTest, ResetAndCopyCoverTheSubMatchers)
{
    HYMatcher source = nullptr;
    ASSERT_EQ(YMatcherCreate(&source), 0);
    const YInt32 count = 3;
    const YInt32 k = 250;
    ASSERT_EQ(YObjectSetParameterW(source, parameterId(YM_PARAMETER_FACES_K), &k), 0);
    // Both instances are set to something other than their default of 255, because the copy has to
    // carry fingers and palms separately.
    for (YInt32 part : {YM_PART_FINGERS, YM_PART_PALMS})
        ASSERT_EQ(YObjectSetParameterWithPartW(source, part, parameterId(YFINGERSM_PARAMETER_MIN_MATCHED_FINGER_COUNT),
                                               &count),
                  0);
    ASSERT_EQ(YTypeCopyParameters(matcher, source), 0);
    EXPECT_EQ(get<YInt32>(YM_PARAMETER_FACES_K), 250);
    EXPECT_EQ(fingersMatcherOf(fusion(matcher).fingersMatcher)->MinMatchedFingerCount, 3);
    EXPECT_EQ(fingersMatcherOf(fusion(matcher).palmsMatcher)->MinMatchedFingerCount, 3);
    expectSubThresholdsHeld(matcher);

    // Written straight into the struct to move it off its default, so that the reset below has
    // something to restore.
    fusionMatcherOf(matcher)->fusionWeight = 1370;
    ASSERT_EQ(YObjectResetParameters(matcher), 0);
    EXPECT_EQ(get<YInt32>(YM_PARAMETER_FACES_K), 400);
    EXPECT_EQ(fusion(matcher).fusionWeight, 1000);
    EXPECT_EQ(fingersMatcherOf(fusion(matcher).fingersMatcher)->MinMatchedFingerCount, 255);
    expectSubThresholdsHeld(matcher);

    // Sets the busy state by hand, with no identification started. The copy, the matcher's own
    // parameter and a sub-matcher's parameter are then refused with the same error, although the
    // same copy and the same count were accepted above.
    fusionMatcherOf(matcher)->identifying = Y_TRUE;
    EXPECT_EQ(YTypeCopyParameters(matcher, source), Y_ERROR_INVALID_OPERATION);
    EXPECT_EQ(set<YInt32>(YM_PARAMETER_MATCHING_THRESHOLD, 0), Y_ERROR_INVALID_OPERATION);
    EXPECT_EQ(YObjectSetParameterWithPartW(matcher, YM_PART_FINGERS,
                                           parameterId(YFINGERSM_PARAMETER_MIN_MATCHED_FINGER_COUNT), &count),
              Y_ERROR_INVALID_OPERATION);
    fusionMatcherOf(matcher)->identifying = Y_FALSE;
    YObjectFree(source);
}

} // namespace
