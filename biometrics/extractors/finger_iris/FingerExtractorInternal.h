// The finger extractor's instance and its parameter table. Internal to the finger
// extractor.
#pragma once

#include "biometrics/extractors/finger_iris/YFingerExtractor.h"
#include "biometrics/extractors/finger_iris/finger/FingerExtractorParams.h"
#include "core/YObjectInternal.h"
#include "images/YImage.h"

// The top-level parameters in the order they are stored, then the two pass groups.
struct FingerExtractor {
    YObject base;
    YBool isPalm; // fixed at creation
    YBool EnableBlockedParams;
    YBool Crop;
    YByte CropMaxVariance;
    YInt32 MaxCroppedWidth;
    YInt32 MaxCroppedHeight;
    YInt32 ProcHorzResolution;
    YInt32 ProcVertResolution;
    YBool HelpStretch;
    YUInt32 Mode;
    YBool ExtractSingularPoints;
    YBool ExtractQualities;
    YBool ExtractCurvatures;
    YBool ExtractGs;
    YInt32 ExtractedRidgeCounts;
    YInt32 MinMinutiaCount;
    YInt32 MaxMinutiaCount;
    YInt32 MaxCoreCount;
    YInt32 MaxDeltaCount;
    YInt32 MaxDoubleCoreCount;
    YInt32 TemplateSize;
    YInt32 ExtractMinutiaType;
    YBool UseQuality;
    YBool UseSubRecordQualities;
    YByte SelfMatchMaximalRotation;
    YByte QualityThreshold;
    YBool SelfMatchYfingermUseNeighborRidgeCounts;
    YBool SelfMatchYfingermUseCurvatures;
    YBool SelfMatchYfingermUseGs;
    YInt32 ReturnedImage;
    YInt32 GeneralizationThreshold;
    YByte GeneralizationMaximalRotation;
    YInt32 GeneralizationMinMinutiaCount;
    y::finger::Params Params;
    y::finger::LightParams LightParams;
};

inline FingerExtractor* fingerExtractorOf(HYObject hExtractor) { return y::instanceOf<FingerExtractor>(hExtractor); }

// The parameter table with its reset, before-set and before-copy hooks.
extern const YParameterBlock fingerExtractorParameterBlock;

// Writes every default of the extractor's kind: the top-level values, Mode 0, and both
// groups with their profile-independent values.
void FingerExtractorSetDefaults(FingerExtractor* pExtractor);

// The checks of an image given to the extractor: CheckExtractorImage, then resolutions
// of 50 to 5000 pixels per inch (CheckExtractorImageResolution).
YResult CheckFingerImage(HYImage hImage, const YWChar* name);
