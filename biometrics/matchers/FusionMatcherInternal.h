// The fusion matcher's instance.
#pragma once

#include "biometrics/matchers/YMatcher.h"
#include "biometrics/matchers/YfacesMatcher.h"
#include "biometrics/matchers/YfingersMatcher.h"
#include "biometrics/matchers/YirissMatcher.h"
#include "core/YObjectInternal.h"

namespace y::matchers {

struct FusionMatcher {
    YObject base;
    YInt32 FusionType;
    YDouble FacesMatchingThreshold;
    YDouble FacesB;
    YInt32 FacesK;
    YInt32 IrisesMatchingThreshold;
    YInt32 fusionWeight; // W of the fused score: set by each start, 1000 after a reset
    YInt32 MatchingThreshold;
    YBool identifying;
    YBool hasFingers;
    HYfingersMatcher fingersMatcher; // owned, as every sub-matcher; its threshold held at 0
    YBool hasFaces;
    HYfacesMatcher facesMatcher;
    YBool hasIrises;
    HYirissMatcher irisesMatcher;
    YBool hasPalms;
    HYfingersMatcher palmsMatcher; // a finger template matcher made for palms
    YInt32 modalityCount; // parts of the probe, 0 to 4; 0 after an end
    YMatchingDetails* details; // the record this identification's start made, or NULL; the caller's
};

inline FusionMatcher* fusionMatcherOf(HYObject hMatcher) { return instanceOf<FusionMatcher>(hMatcher); }

// Ends the running sub-matcher identifications and returns to idle; nothing when idle.
// Leaves the error record alone.
void endFusionIdentification(FusionMatcher* pMatcher);

} // namespace y::matchers
