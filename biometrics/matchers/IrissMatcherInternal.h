// The iris template matcher's instance.
#pragma once

#include "biometrics/matchers/IrissMatchingDetailsInternal.h"
#include "biometrics/matchers/YIrisMatcher.h"
#include "biometrics/matchers/YirissMatcher.h"
#include "core/YObjectInternal.h"

namespace y::matchers {

struct IrissMatcher {
    YObject base;
    HYIrisMatcher templateMatcher; // owned: the part-1 parameters, its threshold held at 0
    YInt32 MatchingThreshold;
    YInt32 MinMatchedIrisCount;
    YInt32 MinMatchedIrisCountThreshold;
    YBool identifying;
    YInt32 probeRecordCount;
    YInt32 probePositions[maxIrissMatchingItems]; // eye of each probe record
    HYIrisMatcher probeMatchers[maxIrissMatchingItems]; // owned while identifying, one per probe record
    YIrisMatchingDetails* scratchDetails; // owned while identifying with details: each comparison's
    YirissMatchingDetails* details; // the record this identification's start made, or NULL; the caller's
};

inline IrissMatcher* irissMatcherOf(HYObject hMatcher) { return instanceOf<IrissMatcher>(hMatcher); }

// Frees the probe matchers and the scratch details and returns to idle; nothing when
// idle. Leaves the error record alone.
void endIrissIdentification(IrissMatcher* pMatcher);

} // namespace y::matchers
