// The extraction block: the face extractor's template-extraction parameters, the
// extraction geometry with its two filter banks, and the compression settings, laid out
// as the extractor embeds them. The extraction steps read it. Internal to the face
// extractor.
#pragma once

#include "biometrics/extractors/face/features/FaceFeatureGrid.h"
#include "core/YTypes.h"

struct ExtractionBlock {
    YBool UseDetectedEyes;            // take the eyes of the detection details as they are
    YInt32 TemplateSize;              // Small 0, Medium 64, Large 128, VeryLarge 256
    YBool CheckTooCloseToImageBorder; // refuse faces whose eyes lie near the border
    YDouble YawAngle;                 // degrees of the synthesised pose variants
    YDouble PitchAngle;
    YDouble RollAngle;                // stored only
    YDouble RadiusCoef;               // stored only
    YInt32 CenterTranslType;          // translation types of the frontal, diagonal and
    YInt32 CornerTranslType;          // axial pose variants; -1 leaves the variants out
    YInt32 SideTranslType;
    YBool UseGeometricNormalization;  // stored only
    YInt32 CorrectionAngle;           // stored only
    YInt32 Numerator;                 // stored only
    YInt32 Denominator;               // stored only
    YInt32 UpDenominator;             // stored only
    YBool CheckFaceQuality;
    YByte FaceQualityThreshold;
    YBool UsePhotometricNormalization;
    YBool UsePhnSqiWithGlobalHistEq;
    YBool UsePhnDog;                  // stored only
    YBool UsePhnLocalHistEq;
    YBool UsePhnLocalNormalization;
    YBool UsePhnSumOfLheAndLN;
    YBool SumPhotometricNormalizations;
    YInt32 PhnSqiBlurRadius;
    YInt32 PhnLocalNormalizationRadius;
    YInt32 PhnLocalHistEqRadius;

    // Fixed when the extractor is created. The banks are shared by every extractor and
    // never change after they are built.
    FaceFeatureGeometry Geometry;
    const GaborFilterBank* CoarseBank; // 9 x 9 grid
    const GaborFilterBank* FineBank;   // 29 x 29 grid

    YBool UseClusterNormalization;
    YBool Compress;                 // Extract compresses its result to CompressedTemplateSize
    YInt32 CompressedTemplateSize;  // Small, Medium or Large
    YBool DeinterlaceVertically;
};
