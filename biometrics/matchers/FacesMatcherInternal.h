// The face template matcher's instance.
#pragma once

#include "biometrics/matchers/FacesMatchingDetailsInternal.h"
#include "biometrics/matchers/YFaceMatcher.h"
#include "biometrics/matchers/YfacesMatcher.h"
#include "core/YObjectInternal.h"

namespace y::matchers {

struct FacesMatcher {
    YObject base;
    HYFaceMatcher templateMatcher; // owned: the part-1 parameters, its threshold held at 0
    YDouble MatchingThreshold;
    YBool identifying;
    YInt32 probeRecordCount;
    HYFaceMatcher probeMatchers[maxFacesMatchingItems]; // owned while identifying, one per probe record
    YfacesMatchingDetails* details; // the record this identification's start made, or NULL; the caller's
};

inline FacesMatcher* facesMatcherOf(HYObject hMatcher) { return instanceOf<FacesMatcher>(hMatcher); }

// Frees the probe matchers and returns to idle; nothing when idle. Leaves the error
// record alone.
void endFacesIdentification(FacesMatcher* pMatcher);

} // namespace y::matchers
