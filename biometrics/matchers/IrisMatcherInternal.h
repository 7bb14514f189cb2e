// The iris record matcher's instance and the identification steps without the
// error-record clearing of the public entries, for the iris template matcher, which
// runs them for every record pair and leaves the error record alone.
#pragma once

#include "biometrics/matchers/YIrisMatcher.h"
#include "biometrics/templates/YIrisRecord.h"
#include "core/YObjectInternal.h"

namespace y::matchers {

struct IrisMatcherNormalization {
    YBool Use;
};

struct IrisMatcher {
    YObject base;
    // Set by the speed.
    YBool radialSearch;      // the coarse search also tries neighbouring rings
    YInt32 coarseThreshold;  // a coarse measure up to this skips the fine search
    YInt32 refineThreshold;  // a fine measure from this on is refined radially
    IrisMatcherNormalization Normalization;
    YInt32 MatchingSpeed;
    YBool identifying;
    HYIrisRecord probeRecord; // reusable: its codes are copies
    YIrisRecordReadInfo probeReadInfo;
    HYIrisRecord galleryRecord; // reusable, pointing into the gallery bytes of one next
    YIrisRecordReadInfo galleryReadInfo;
    YInt32 MatchingThreshold;
    YBool MatchWithOculara20Records;
    YByte rotationSteps; // c, 1 to 64: MaximalRotation is 2c
    YByte* fineVersions;   // owned: 4c + 3 rotated copies of the probe's fine code
    YByte* coarseVersions; // owned: 2c + 1 rotated copies of its coarse code
    YIrisMatchingDetails* details; // owned: the last comparison's
};

inline IrisMatcher* irisMatcherOf(HYObject hMatcher) { return instanceOf<IrisMatcher>(hMatcher); }

// Gives the matcher room for the rotated copies of c steps; on failure it keeps
// what it had.
YResult allocateIrisVersions(IrisMatcher* pMatcher, YByte rotationSteps);

// The checks and steps of start, next and end; the error record is only written on
// failure.
YResult irisMatcherIdentifyStart(HYIrisMatcher hMatcher, const void* pRecord, YInt32 recordSize,
                                 YIrisMatchingDetails** ppDetails);
YResult irisMatcherIdentifyNext(HYIrisMatcher hMatcher, const void* pRecord, YInt32 recordSize,
                                YIrisMatchingDetails* pDetails, YInt32* pScore);
YResult irisMatcherIdentifyEnd(HYIrisMatcher hMatcher);

} // namespace y::matchers
