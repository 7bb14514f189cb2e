// The face extractor's detector set: one rotated cascade per row of the face table that
// the roll deviation reaches, each with the scale range that the interocular distances
// searched ask for, held in the Face block. Internal to the face extractor.
#pragma once

#include "biometrics/extractors/face/detection/FaceBlock.h"

// The Face values a detector set follows from.
struct FaceDetectorSettings {
    YInt32 MinIod;
    YInt32 MaxIod;
    YInt16 MaxRollAngleDeviation;
    YSingle ImageRatioStep;
};

// The image size detectors are created for when there is no detector to take it from.
inline constexpr YUInt32 defaultDetectorImageWidth = 640;
inline constexpr YUInt32 defaultDetectorImageHeight = 480;

// Interocular distances below this count as 0 in the scale range.
inline constexpr YDouble interocularEpsilon = 2.220446e-16;

// The settings the block's detectors were built for.
FaceDetectorSettings FaceDetectorSettingsOf(const FaceBlock& block);

// Detectors for a roll deviation m: 1 up to 15; otherwise 2d + 3 with d = (m - 16) / 30,
// but 12 when d is above 4 (16-45: 3, 46-75: 5, ... 136-165: 11, 166-180: 12).
YInt32 FaceDetectorCount(YInt32 maxRollAngleDeviation);

struct FaceScaleRange {
    YSingle Min;
    YSingle Max;
};

// The scales of a detector whose window of windowWidth pixels stands for an interocular
// distance of d = windowWidth / 3 at scale 1, on the series of powers of step: the
// largest power at or below (minIod + e) / d and the smallest at or above (maxIod - e) / d.
FaceScaleRange FaceDetectorScaleRange(YUInt32 windowWidth, YInt32 minIod, YInt32 maxIod, YSingle step);

// Gives the block a detector set for the settings: rows 0 to FaceDetectorCount - 1 of
// the face table, created for the image size of the block's first detector (640 x 480
// when it has none), each with its scale range. The new set is built whole before the
// old one is freed: on failure the block keeps its detectors and its values and the code
// is returned; on success the settings, the set and the last scale range are stored.
YResult FaceDetectorsRebuild(FaceBlock* pBlock, const FaceDetectorSettings& settings);

// Frees the block's detectors and their array; the block holds none afterwards.
void FaceDetectorsFree(FaceBlock* pBlock);
