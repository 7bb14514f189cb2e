// The road of one detected face to the feature blocks of its face record: eye positions,
// border check, deinterlacing, and for each pose variant the geometric normalisation,
// the quality check (frontal variant), the photometric normalisation, the filter bank
// and the encoding of its blocks.
#pragma once

#include "biometrics/extractors/face/ExtractionBlock.h"
#include "biometrics/extractors/face/YFaceDetection.h"
#include "biometrics/templates/YFaceRecord.h"
#include "images/YImage.h"

// The pose variants, in the order they are visited: which translation type each uses
// and its yaw and pitch as multiples (-1, 0, 1) of YawAngle and PitchAngle.
enum class PoseTranslation { Center, Side, Corner };
struct PoseVariant {
    PoseTranslation Translation;
    int YawSign;
    int PitchSign;
};
inline constexpr PoseVariant poseVariants[9] = {
    {PoseTranslation::Center, 0, 0},  {PoseTranslation::Side, 1, 0},    {PoseTranslation::Side, 0, 1},
    {PoseTranslation::Side, -1, 0},   {PoseTranslation::Side, 0, -1},   {PoseTranslation::Corner, 1, 1},
    {PoseTranslation::Corner, -1, -1}, {PoseTranslation::Corner, -1, 1}, {PoseTranslation::Corner, 1, -1},
};

// Degrees of YawAngle and PitchAngle to the radians of the geometric normalisation.
inline constexpr YDouble poseRadiansPerDegree = 0.017453292519943295;

// The translation type of a pose variant's kind: CenterTranslType, SideTranslType or
// CornerTranslType of the block; -1 leaves the variant out.
YInt32 PoseTranslationType(const ExtractionBlock& params, PoseTranslation translation);

// Fills the empty record hRecord from the face of hImage (a checked 8-bit grayscale
// image) that pDetails describes (FaceAvailable or EyesAvailable set). The eyes are the
// details' own, or with UseDetectedEyes off and a face available those estimated from
// the face box and its rotation. Outcomes that are not failures leave the result 0 and
// write *pStatus: 4 when CheckTooCloseToImageBorder refuses an eye nearer than a quarter
// eye distance to a side or five quarters to the bottom; 100, 101 or 102 when the
// frontal variant's overall quality is below FaceQualityThreshold (the first partial
// measure that is below it decides; the record's quality is then not set); 1 when the
// record holds its blocks, product type 0x0302 and its quality (255 when not measured).
// A failing step returns its code with *pStatus untouched; the blocks appended before it
// stay in the record.
YResult ExtractFaceRecordCore(const ExtractionBlock* pParams, HYImage hImage, const YFaceDetectionDetails* pDetails,
                              YInt32* pStatus, HYFaceRecord hRecord);
