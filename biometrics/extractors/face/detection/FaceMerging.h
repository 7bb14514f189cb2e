// Merging of detections: windows or faces that describe the same face are grouped and
// replaced by one weighted mean each; after the merge of all detectors' faces the
// weaker of two faces that still overlap is removed. Internal to the face extractor.
#pragma once

#include "biometrics/extractors/face/detection/CascadeClassifier.h"
#include "core/YList.h"
#include "core/YTypes.h"

// The modes of MergeFaceDetections.
inline constexpr YInt32 mergeWindowsMode = 0; // one detector's windows: rolls ignored, every member weighs 1
inline constexpr YInt32 mergeFacesMode = 1;   // all detectors' faces: rolls compared, confident faces weigh more

namespace y::face {

// How far apart along X or Y the corners of similar detections may lie when the larger
// of their widths is this: trunc(0.33 x width + 0.5).
YInt64 similarCornerReach(YInt32 largerWidth);

} // namespace y::face

// Similar: widths within a ratio of 0.67 (the double just below it) and both corners'
// distances along X and Y at most trunc(0.33 x the larger width + 0.5). Heights are not
// compared (detections are square); widths that are not positive are never similar.
YBool FacesSimilar(const FaceCandidate& a, const FaceCandidate& b);

// FacesSimilar, and the rolls (Angle3) at most 45 degrees apart around the circle.
YBool FacesSimilarWithRoll(const FaceCandidate& a, const FaceCandidate& b);

// The area the two rectangles share, 0 when they do not meet; taken in 64 bits.
YInt64 FaceIntersectionArea(const FaceCandidate& a, const FaceCandidate& b);

// The shared area is at least 45 percent of either rectangle's area; rolls are not
// considered.
YBool FacesOverlap(const FaceCandidate& a, const FaceCandidate& b);

// Groups the candidates of source (the connected components of the similarity of the
// mode) and appends one candidate per group to merged, the groups in the order of their
// first candidate. A group of one is appended unchanged; a larger one as the weighted
// mean of its rectangles (64-bit sums, truncated), the weighted circular mean of its
// rolls and the largest Score, with Angle1 and Angle2 0. In mergeWindowsMode every
// member weighs 1; in mergeFacesMode a member weighs c = (Score - 46080) / 30720 x 100 + 1
// limited to 1..101 (its roll c, its rectangle trunc(c + 0.5)), and
// SuppressOverlappingFaces then runs on merged. merged is another list than source.
// NULL source or merged -11, another mode -12, a negative count of merged -12
// "(*merged).Count is less than zero", and the failures of list growth and allocation.
YResult MergeFaceDetections(const YList* source, YList* merged, YInt32 mode);

// For every pair of faces not yet removed that overlap, in list order: the one with the
// lower Score is removed (equal Scores keep both); a removed face takes part in no
// further comparison. The others keep their order. NULL pMerged -11 "pMerged is NULL";
// no memory -4.
YResult SuppressOverlappingFaces(YList* pMerged);
