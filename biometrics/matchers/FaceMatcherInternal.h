// The face record matcher's instance and the identification steps without the
// error-record clearing of the public entries, for the face template matcher, which
// runs them n x m times per gallery template and leaves the error record alone.
#pragma once

#include "biometrics/matchers/BitAgreement.h"
#include "biometrics/matchers/MatcherArguments.h"
#include "biometrics/matchers/YFaceMatcher.h"
#include "biometrics/templates/YFaceRecord.h"
#include "core/YObjectInternal.h"

namespace y::matchers {

struct FaceMatcherNormalization {
    YBool Use;
    YDouble ScoreLow;
    YDouble ScoreHigh;
    YDouble normalisationFactor; // 1 / (ScoreHigh - ScoreLow), kept in step by every change
};

struct FaceMatcher {
    YObject base;
    YInt32 LimitProbeSubrecordCountTo;
    YInt32 LimitGallerySubrecordCountTo;
    FaceMatcherNormalization Normalization;
    YBool identifying;
    HYFaceRecord probeRecord; // reusable: its blocks are aligned copies
    YFaceRecordReadInfo probeReadInfo;
    HYFaceRecord galleryRecord; // reusable, pointing into the gallery bytes of one next
    YFaceRecordReadInfo galleryReadInfo;
    YDouble MatchingThreshold;
    YInt32 MatchingSpeed;
    YInt32 earlyExitBlockCount; // the early exit applies when p + g is above this
    YInt32 earlyExitSimilarity; // ... and the first pair agrees on fewer bits than this
    BitAgreementKernelProc kernel;
    void* kernelData; // the masks for the SSE2 kernel, else NULL
    void* masks;      // owned; made only for the SSE2 kernel
};

inline FaceMatcher* faceMatcherOf(HYObject hMatcher) { return instanceOf<FaceMatcher>(hMatcher); }

// The checks and steps of start, next and end; the error record is only written on
// failure.
YResult faceMatcherIdentifyStart(HYFaceMatcher hMatcher, const void* pTemplate, YInt32 templateSize);
YResult faceMatcherIdentifyNext(HYFaceMatcher hMatcher, const void* pTemplate, YInt32 templateSize,
                                YDouble* pScore);
YResult faceMatcherIdentifyEnd(HYFaceMatcher hMatcher);

} // namespace y::matchers
