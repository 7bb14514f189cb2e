// The scanner profiles' group values: the general values, a profile's overrides, and
// the six values a profile change keeps.
#include "biometrics/extractors/finger_iris/finger/FingerExtractorParams.h"

#include <gtest/gtest.h>

namespace {

using y::finger::LightParams;
using y::finger::Params;

TEST(FingerExtractorParams, ProfilesOverrideTheGeneralValues)
{
    Params params;
    // Both fields start away from what a full reset might give: OrientsWindow must be overwritten
    // with 12, while UseBranchHeuristics is one of the values kept.
    params.OrientsWindow = 3;
    params.UseBranchHeuristics = Y_FALSE;
    y::finger::SetParamsDefaults(params, 300);
    EXPECT_EQ(params.OrientsWindow, 12);
    EXPECT_EQ(params.BinarizationThreshold1, 102);
    EXPECT_EQ(params.BinarizationThreshold2, 92);
    EXPECT_EQ(params.OrientsMinModule, 50);
    EXPECT_EQ(params.BadAreaMinCoherence, 80);
    EXPECT_EQ(params.UseBranchHeuristics, Y_FALSE);
    // The second change must not build on the first: 130 and 70 replace the 102 and 50 that
    // profile 300 left behind.
    y::finger::SetParamsDefaults(params, 12345);
    EXPECT_EQ(params.BinarizationThreshold1, 130);
    EXPECT_EQ(params.OrientsMinModule, 70);

    LightParams light;
    light.DoNotInvertInvertedMinutiaTypes = Y_TRUE;
    y::finger::SetLightParamsDefaults(light, 100);
    EXPECT_EQ(light.UareU4KTweaks, Y_TRUE);
    EXPECT_EQ(light.OrientsMinModule, 80);
    EXPECT_EQ(light.OrientsWindow, 8);
    EXPECT_EQ(light.OrientFilteringWindow, 8);
    EXPECT_EQ(light.DoNotInvertInvertedMinutiaTypes, Y_TRUE);
    // Likewise for the light values: the 80 and the tweak flag set by profile 100 have to
    // disappear again.
    y::finger::SetLightParamsDefaults(light, 300); // no light overrides
    EXPECT_EQ(light.OrientsMinModule, 70);
    EXPECT_EQ(light.UareU4KTweaks, Y_FALSE);
}

} // namespace
