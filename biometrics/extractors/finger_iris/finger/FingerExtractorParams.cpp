/*
 * Sets a parameter group to one scanner profile. Each function builds a new group from the member
 * defaults, carries six values over from the caller's group, applies the overrides of the mode and
 * assigns the result back whole. Starting from new defaults means that no override of an earlier
 * profile survives a change. The normal and light groups have separate switches, so a mode may
 * change one group and leave the other at its general values.
 */
#include "biometrics/extractors/finger_iris/finger/FingerExtractorParams.h"

namespace y::finger {

namespace {

// The values a profile change keeps.
template <typename Group>
void keepProfileIndependentValues(Group& fresh, const Group& old)
{
    fresh.UseOldOrients = old.UseOldOrients;
    fresh.TraceCorrectLength = old.TraceCorrectLength;
    fresh.UseOldDirCompute = old.UseOldDirCompute;
    fresh.UseBranchHeuristics = old.UseBranchHeuristics;
    fresh.RidgeCountsPWA = old.RidgeCountsPWA;
    fresh.DoNotInvertInvertedMinutiaTypes = old.DoNotInvertInvertedMinutiaTypes;
}

template <typename Group>
void setOrientationOverrides(Group& params, YByte minModule, YByte minCoherence)
{
    params.OrientsMinModule = minModule;
    params.BadAreaMinCoherence = minCoherence;
}

void setThresholds(Params& params, YByte threshold1, YByte threshold2)
{
    params.BinarizationThreshold1 = threshold1;
    params.BinarizationThreshold2 = threshold2;
}

} // namespace

void SetParamsDefaults(Params& params, YUInt32 mode)
{
    // Going from mode 400 to 200 returns the thresholds from 145 and 115 to the general 130 and
    // 115, and leaves module 50 and coherence 60.
    Params fresh;
    keepProfileIndependentValues(fresh, params);
    switch (mode) {
    case 100: fresh.UareU4KTweaks = Y_TRUE; break;
    case 200: setOrientationOverrides(fresh, 50, 60); break;
    case 201: setOrientationOverrides(fresh, 70, 70); break;
    case 300:
        setOrientationOverrides(fresh, 50, 80);
        setThresholds(fresh, 102, 92);
        break;
    case 400:
        setOrientationOverrides(fresh, 70, 30);
        setThresholds(fresh, 145, 115);
        break;
    case 500: setOrientationOverrides(fresh, 70, 70); break;
    case 600: setOrientationOverrides(fresh, 60, 70); break;
    case 700:
        setOrientationOverrides(fresh, 70, 60);
        setThresholds(fresh, 147, 126);
        break;
    // Both modes share these values here, but only 810 has overrides in the light group.
    case 800:
    case 810: setOrientationOverrides(fresh, 40, 40); break;
    case 1000: setOrientationOverrides(fresh, 60, 60); break;
    case 1100: setOrientationOverrides(fresh, 40, 50); break;
    default: break;
    }
    params = fresh;
}

void SetLightParamsDefaults(LightParams& params, YUInt32 mode)
{
    LightParams fresh;
    keepProfileIndependentValues(fresh, params);
    switch (mode) {
    case 100:
        // The only profile that changes windows: both go from 6 to 8, while BadAreaMinCoherence
        // keeps its general 70.
        fresh.UareU4KTweaks = Y_TRUE;
        fresh.OrientsMinModule = 80;
        fresh.OrientsWindow = 8;
        fresh.OrientFilteringWindow = 8;
        break;
    case 201: setOrientationOverrides(fresh, 60, 70); break;
    case 810: setOrientationOverrides(fresh, 40, 40); break;
    case 1000: setOrientationOverrides(fresh, 50, 60); break;
    case 1100: setOrientationOverrides(fresh, 60, 80); break;
    default: break;
    }
    params = fresh;
}

} // namespace y::finger
