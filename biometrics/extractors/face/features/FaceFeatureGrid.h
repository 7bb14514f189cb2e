// The face features' filter banks: 8 scales by 16 orientations evaluated on a square
// grid centred on the normalised face.
#pragma once

#include "biometrics/extractors/face/features/GaborFilterBank.h"

// The extraction geometry, fixed when an extractor is created: the normalised face
// image's size, the bank's scale and orientation counts and the points of one feature
// block.
struct FaceFeatureGeometry {
    YInt32 ImageWidth;
    YInt32 ImageHeight;
    YInt32 ScaleCount;
    YInt32 OrientationCount;
    YInt32 PointsPerBlock;
};

inline constexpr FaceFeatureGeometry faceFeatureGeometry{151, 151, 8, 16, 81};

// The grids: coordinates 75 + i x step for i = -n..n, for both X and Y. The coarse grid
// has the 9 coordinates 15, 30, ..., 135; the fine one the 29 coordinates 5, 10, ...,
// 145, every third of which, from its third, is a coarse one.
inline constexpr YInt32 faceGridCentre = 75;
inline constexpr YInt32 coarseGridHalfCount = 4;
inline constexpr YInt32 coarseGridStep = 15;
inline constexpr YInt32 fineGridHalfCount = 14;
inline constexpr YInt32 fineGridStep = 5;

// A new bank of the geometry's scales (from 0) and orientations bound to the grid of n
// and step over the geometry's image, freed with GaborFilterBankFree. NULL pGeometry or
// ppBank -11, a negative n or step -12, coordinates outside the image -12, a failing
// bank creation -1 "Operation failed", no memory -4. On failure *ppBank is NULL.
YResult FaceFeatureGridCreate(const FaceFeatureGeometry* pGeometry, YInt32 n, YInt32 step,
                              const GaborFilterBank** ppBank);
