/*
 * Tests the face matcher's parameters through the generic object calls, and the state derived from
 * them through the internal object. The score bounds determine a normalisation factor, and the
 * matching speed determines the early exit settings, so tests that change, reset or copy
 * parameters check both sides. The identifying flag is set by hand to show what a running
 * identification blocks. No faces are matched here.
 */
#include "biometrics/matchers/YFaceMatcher.h"

#include "biometrics/matchers/FaceMatcherInternal.h"
#include "core/YParameters.h"
#include "matcher_parameters.h"
#include "support/error_assertions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using y::matchers::faceMatcherOf;

namespace {

using ytest::parameterId;

// The base supplies the matcher handle and the typed get and set helpers used below.
class FaceMatcherTest : public ytest::MatcherParametersTest<YFaceMatcherCreate> {
protected:
    // Reads the factor from the internal object. It is 1 / (high - low), about 5 for the default
    // bounds, and has to follow each change of either bound.
    YDouble factor() const { return faceMatcherOf(matcher)->Normalization.normalisationFactor; }
};

TEST_F(FaceMatcherTest, StartsWithTheDefaults)
{
    EXPECT_EQ(get<YInt32>(YFACEM_PARAMETER_LIMIT_PROBE_SUBRECORD_COUNT_TO), Y_INT_MAX);
    EXPECT_EQ(get<YInt32>(YFACEM_PARAMETER_LIMIT_GALLERY_SUBRECORD_COUNT_TO), Y_INT_MAX);
    EXPECT_EQ(get<YBool>(YFACEM_PARAMETER_NORMALIZATION_USE), 1);
    EXPECT_EQ(get<YDouble>(YFACEM_PARAMETER_NORMALIZATION_SCORE_LOW), 0.4);
    EXPECT_EQ(get<YDouble>(YFACEM_PARAMETER_NORMALIZATION_SCORE_HIGH), 0.6);
    EXPECT_EQ(get<YDouble>(YFACEM_PARAMETER_MATCHING_THRESHOLD), 0.65);
    EXPECT_EQ(get<YInt32>(YFACEM_PARAMETER_MATCHING_SPEED), YFACEM_MATCHING_SPEED_LOW);
    // Written as the same expression rather than as 5, since 0.6 - 0.4 is not exact in binary and
    // the comparison is exact.
    EXPECT_EQ(factor(), 1.0 / (0.6 - 0.4));
    EXPECT_EQ(faceMatcherOf(matcher)->earlyExitBlockCount, 6);
    EXPECT_EQ(faceMatcherOf(matcher)->earlyExitSimilarity, 9072);
}

TEST_F(FaceMatcherTest, DeclaresItsTreeAndSpeedNames)
{
    YInt32 count = 0;
    // Number 0 addresses the root of the parameter tree, so this counts its direct children.
    EXPECT_EQ(YObjectGetParameterW(matcher, parameterId(0, ypcSubParameterCount), &count), 0);
    EXPECT_EQ(count, 5);
    // The children come in this fixed order, which is not ascending by number.
    const YUInt16 order[] = {10101, 10102, 10200, 10000, 10001};
    for (YUInt32 i = 0; i < 5; ++i) {
        YUInt16 number = 0;
        EXPECT_EQ(YObjectGetParameterW(matcher, parameterId(0, ypcSubParameterId, i), &number), 0);
        EXPECT_EQ(number, order[i]);
    }
    EXPECT_GE(YObjectGetParameterW(matcher, parameterId(YFACEM_PARAMETER_MATCHING_SPEED, ypcStdValueCount), &count), 0);
    EXPECT_EQ(count, 2);
    YWChar name[8] = {};
    // The return value is the name's length without the terminator, 4 for "High".
    EXPECT_EQ(YObjectGetParameterW(matcher, parameterId(YFACEM_PARAMETER_MATCHING_SPEED, ypcStdValueName, 1), name), 4);
    EXPECT_EQ(std::wstring(name), L"High");
    YInt32 value = 0;
    EXPECT_GE(YObjectGetParameterW(matcher, parameterId(YFACEM_PARAMETER_MATCHING_SPEED, ypcStdValue, 1), &value), 0);
    EXPECT_EQ(value, 256);
}

TEST_F(FaceMatcherTest, ScoreLowAboveScoreHighIsTakenJustBelowIt)
{
    // 0.7 exceeds the high bound of 0.6. The call still succeeds, but the stored value is moved to
    // 2^-52 below that bound.
    EXPECT_EQ(set(YFACEM_PARAMETER_NORMALIZATION_SCORE_LOW, 0.7), 0);
    EXPECT_EQ(get<YDouble>(YFACEM_PARAMETER_NORMALIZATION_SCORE_LOW), 0.6 - 0x1p-52);
    // The bounds are now exactly 2^-52 apart, so the factor is 2^52: huge but finite.
    EXPECT_EQ(factor(), 1.0 / (0.6 - (0.6 - 0x1p-52)));
    // The mirrored case: 0.1 is under the low bound just stored, so high lands one step of 2^-52
    // above low and low stays put.
    EXPECT_EQ(set(YFACEM_PARAMETER_NORMALIZATION_SCORE_HIGH, 0.1), 0);
    EXPECT_EQ(get<YDouble>(YFACEM_PARAMETER_NORMALIZATION_SCORE_HIGH), (0.6 - 0x1p-52) + 0x1p-52);
}

// Equal bounds would make the factor infinite and the scores NaN: each is kept
// strictly on its side, within 0 to 1.
TEST_F(FaceMatcherTest, EqualScoreBoundsAreKeptApart)
{
    // The rows build on each other, because the matcher keeps its bounds from one row to the next.
    // For example, row three leaves low at 0, so setting high to 0 in row four collides with it
    // and gives 2^-52. Reordering rows changes the expected values.
    const struct {
        YUInt32 number;
        YDouble value;
        YDouble low, high;
    } cases[] = {
        {YFACEM_PARAMETER_NORMALIZATION_SCORE_LOW, 0.6, 0.6 - 0x1p-52, 0.6},
        {YFACEM_PARAMETER_NORMALIZATION_SCORE_HIGH, 0.6 - 0x1p-52, 0.6 - 0x1p-52, 0.6},
        {YFACEM_PARAMETER_NORMALIZATION_SCORE_LOW, 0.0, 0.0, 0.6},
        {YFACEM_PARAMETER_NORMALIZATION_SCORE_HIGH, 0.0, 0.0, 0x1p-52},
        {YFACEM_PARAMETER_NORMALIZATION_SCORE_LOW, 0x1p-52, 0.0, 0x1p-52},
        {YFACEM_PARAMETER_NORMALIZATION_SCORE_HIGH, 1.0, 0.0, 1.0},
        {YFACEM_PARAMETER_NORMALIZATION_SCORE_LOW, 1.0, 1.0 - 0x1p-52, 1.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(set(c.number, c.value), 0);
        const YDouble low = get<YDouble>(YFACEM_PARAMETER_NORMALIZATION_SCORE_LOW);
        const YDouble high = get<YDouble>(YFACEM_PARAMETER_NORMALIZATION_SCORE_HIGH);
        EXPECT_EQ(low, c.low) << c.number << " " << c.value;
        EXPECT_EQ(high, c.high) << c.number << " " << c.value;
        // The factor is finite only while high and low differ.
        EXPECT_TRUE(std::isfinite(factor()));
    }
}

TEST_F(FaceMatcherTest, RefusesNaNScoreBounds)
{
    // NaN compares false with everything, so ordering checks against the other bound cannot catch
    // it; it is refused with an error instead of being adjusted.
    const YDouble nan = std::numeric_limits<YDouble>::quiet_NaN();
    EXPECT_Y_ERROR(set(YFACEM_PARAMETER_NORMALIZATION_SCORE_LOW, nan), Y_ERROR_ARGUMENT,
                   L"Value pValue points to is NaN");
    EXPECT_Y_ERROR(set(YFACEM_PARAMETER_NORMALIZATION_SCORE_HIGH, nan), Y_ERROR_ARGUMENT,
                   L"Value pValue points to is NaN");
    // The refused call left the earlier value in place.
    EXPECT_EQ(get<YDouble>(YFACEM_PARAMETER_NORMALIZATION_SCORE_LOW), 0.4);
}

TEST_F(FaceMatcherTest, SpeedSetsTheEarlyExitAndOnlyStandardSpeedsAreTaken)
{
    EXPECT_EQ(set<YInt32>(YFACEM_PARAMETER_MATCHING_SPEED, YFACEM_MATCHING_SPEED_HIGH), 0);
    // High speed changes only the block count, from 6 to 0; the similarity limit is the same at
    // both speeds.
    EXPECT_EQ(faceMatcherOf(matcher)->earlyExitBlockCount, 0);
    EXPECT_EQ(faceMatcherOf(matcher)->earlyExitSimilarity, 9072);
    // The parameter engine holds a value with standard values to them.
    EXPECT_Y_ERROR(set<YInt32>(YFACEM_PARAMETER_MATCHING_SPEED, 128), Y_ERROR_ARGUMENT,
                   L"Value pValue points to is not in parameter standard values list");
    // The refused 128 changed nothing, so the speed set before it still holds.
    EXPECT_EQ(get<YInt32>(YFACEM_PARAMETER_MATCHING_SPEED), YFACEM_MATCHING_SPEED_HIGH);
    EXPECT_EQ(set<YInt32>(YFACEM_PARAMETER_MATCHING_SPEED, YFACEM_MATCHING_SPEED_LOW), 0);
    EXPECT_EQ(faceMatcherOf(matcher)->earlyExitBlockCount, 6);
}

TEST_F(FaceMatcherTest, ResetRestoresEveryDefaultAndEndsTheIdentification)
{
    // Moves a bound and the speed away from their defaults first, so that the factor and the block
    // count must be derived again by the reset.
    EXPECT_EQ(set(YFACEM_PARAMETER_NORMALIZATION_SCORE_LOW, 0.1), 0);
    EXPECT_EQ(set<YInt32>(YFACEM_PARAMETER_MATCHING_SPEED, YFACEM_MATCHING_SPEED_HIGH), 0);
    EXPECT_EQ(set<YInt32>(YFACEM_PARAMETER_LIMIT_PROBE_SUBRECORD_COUNT_TO, 1), 0);
    // Unlike setting a parameter, a reset is accepted during an identification and clears the
    // flag.
    faceMatcherOf(matcher)->identifying = Y_TRUE;
    EXPECT_EQ(YObjectResetParameters(matcher), 0);
    EXPECT_FALSE(faceMatcherOf(matcher)->identifying);
    EXPECT_EQ(get<YDouble>(YFACEM_PARAMETER_NORMALIZATION_SCORE_LOW), 0.4);
    EXPECT_EQ(factor(), 1.0 / (0.6 - 0.4));
    EXPECT_EQ(get<YInt32>(YFACEM_PARAMETER_MATCHING_SPEED), 0);
    EXPECT_EQ(faceMatcherOf(matcher)->earlyExitBlockCount, 6);
    EXPECT_EQ(get<YInt32>(YFACEM_PARAMETER_LIMIT_PROBE_SUBRECORD_COUNT_TO), Y_INT_MAX);
}

TEST_F(FaceMatcherTest, CopyCarriesTheValuesBehindSettersAndTheirDerivedState)
{
    HYFaceMatcher source = nullptr;
    ASSERT_EQ(YFaceMatcherCreate(&source), 0);
    // Each value differs from its default, so reading it back from the target proves that it was
    // copied. Setting low to 0.3 and then high to 0.8 never crosses the bounds, so neither is
    // adjusted.
    YDouble low = 0.3, high = 0.8, threshold = 0.1;
    YInt32 speed = YFACEM_MATCHING_SPEED_HIGH, limit = 3;
    YBool use = Y_FALSE;
    ASSERT_EQ(YObjectSetParameterW(source, parameterId(YFACEM_PARAMETER_NORMALIZATION_SCORE_LOW), &low), 0);
    ASSERT_EQ(YObjectSetParameterW(source, parameterId(YFACEM_PARAMETER_NORMALIZATION_SCORE_HIGH), &high), 0);
    ASSERT_EQ(YObjectSetParameterW(source, parameterId(YFACEM_PARAMETER_MATCHING_THRESHOLD), &threshold), 0);
    ASSERT_EQ(YObjectSetParameterW(source, parameterId(YFACEM_PARAMETER_MATCHING_SPEED), &speed), 0);
    ASSERT_EQ(YObjectSetParameterW(source, parameterId(YFACEM_PARAMETER_LIMIT_GALLERY_SUBRECORD_COUNT_TO), &limit), 0);
    ASSERT_EQ(YObjectSetParameterW(source, parameterId(YFACEM_PARAMETER_NORMALIZATION_USE), &use), 0);

    // The target comes first, the source second.
    EXPECT_EQ(YTypeCopyParameters(matcher, source), 0);
    EXPECT_EQ(get<YDouble>(YFACEM_PARAMETER_NORMALIZATION_SCORE_LOW), 0.3);
    EXPECT_EQ(get<YDouble>(YFACEM_PARAMETER_NORMALIZATION_SCORE_HIGH), 0.8);
    // Copying the bounds alone would leave the target with the factor of its default bounds.
    EXPECT_EQ(factor(), faceMatcherOf(source)->Normalization.normalisationFactor);
    EXPECT_EQ(get<YDouble>(YFACEM_PARAMETER_MATCHING_THRESHOLD), 0.1);
    EXPECT_EQ(get<YInt32>(YFACEM_PARAMETER_MATCHING_SPEED), YFACEM_MATCHING_SPEED_HIGH);
    EXPECT_EQ(faceMatcherOf(matcher)->earlyExitBlockCount, 0);
    EXPECT_EQ(get<YInt32>(YFACEM_PARAMETER_LIMIT_GALLERY_SUBRECORD_COUNT_TO), 3);
    EXPECT_EQ(get<YBool>(YFACEM_PARAMETER_NORMALIZATION_USE), Y_FALSE);
    // The source was created by this test, not by the fixture, so it is freed here.
    YObjectFree(source);
}

TEST_F(FaceMatcherTest, RefusesChangesAndCopiesWhileIdentifying)
{
    HYFaceMatcher source = nullptr;
    ASSERT_EQ(YFaceMatcherCreate(&source), 0);
    // Only the target is identifying; the source is idle, so the refused copy below is due to the
    // target's state.
    faceMatcherOf(matcher)->identifying = Y_TRUE;
    EXPECT_Y_ERROR(set(YFACEM_PARAMETER_MATCHING_THRESHOLD, 0.5), Y_ERROR_INVALID_OPERATION,
                   L"Attempted to execute operation that is not valid for the object");
    EXPECT_EQ(YTypeCopyParameters(matcher, source), Y_ERROR_INVALID_OPERATION);
    // A running identification may still be read from.
    EXPECT_EQ(get<YDouble>(YFACEM_PARAMETER_MATCHING_THRESHOLD), 0.65);
    // Returns the fixture's matcher to idle before it is torn down.
    faceMatcherOf(matcher)->identifying = Y_FALSE;
    YObjectFree(source);
}

// Needs no matcher, so it is a plain test outside the fixture.
TEST(FaceMatcherCreate, RefusesANullOutArgument)
{
    EXPECT_Y_ERROR(YFaceMatcherCreate(nullptr), Y_ERROR_ARGUMENT_NULL, L"pHMatcher is NULL", L"pHMatcher");
    HYType type = YFaceMatcherTypeDescriptor();
    YWChar name[32] = {};
    // The returned 12 is the length of the type name without its terminator.
    EXPECT_EQ(YTypeGetNameW(type, name), 12);
    EXPECT_EQ(std::wstring(name), L"YFaceMatcher");
}

} // namespace
