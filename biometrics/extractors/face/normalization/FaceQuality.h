// The quality of a geometrically normalised face: how many grey levels it uses, how
// little of it is flat, and how sharp it is; each a byte from 0 (worst) to 255 (best).
#pragma once

#include "images/YImage.h"

struct FaceQuality {
    YByte GrayLevels;
    YByte Flatness;
    YByte Sharpness;
    YByte Overall; // the smallest of the three
};

// Each function checks pImage (-11, or -10 when not 8-bit grayscale) and then its
// out-argument (-11).

// The three partial qualities (flat pixels with radius 4 and percent 50) and the overall.
YResult FaceQualityDetails(HYImage pImage, FaceQuality* pFaceQualityDetails);

// The number of grey levels with at least one pixel.
YResult CountGrayLevels(HYImage pImage, YInt32* pCount);
// clamp(rounded((log2 count - 6) x 127.5)): 64 levels or fewer 0, 128 levels 128.
YResult GrayLevelQuality(HYImage pImage, YInt32 count, YByte* pQuality);

// The pixels whose clipped (2 radius + 1) square window of n pixels has a most frequent
// level of m pixels with 100 m >= percent n + 50. A NULL pCount is reported as
// "pConsts is NULL"; a negative radius -12; no memory for the window -4.
YResult CountFlatPixels(HYImage pImage, YInt32 radius, YInt32 percent, YInt32* pCount);
// clamp(rounded((16 - flat percentage) x 16)): 16 percent flat or more gives 0.
YResult FlatnessQuality(HYImage pImage, YInt32 flatCount, YByte* pQuality);

// The sum over the interior pixels of |v - (3 x 3 sum) / 9|, divided by the pixel count
// of the whole image; 0 for images of fewer than 3 rows or columns.
YResult ComputeSharpness(HYImage pImage, YDouble* pSharpness);
// Above 4: 255; above 1: 42.33 s + 85.66; above 0.5: 256 s - 128; else 0 (rounded and
// clamped).
YResult SharpnessQuality(HYImage pImage, YDouble sharpness, YByte* pQuality);
