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

// The argument checks of an extraction, in order: the extractor, the image
// (CheckFingerImage), the two out-pointers, the impression type for the extractor's
// kind (palm 10..15, finger 0..9), then the position for the impression type (finger
// 0..10, palm 20..36).
YResult CheckExtractArguments(HYFingerExtractor hExtractor, HYImage hImage, YInt32 position, YInt32 impressionType,
                              const void* pExtractionStatus, const void* pHRecord);

// The argument checks of an update, in order: the extractor, the image handle, the
// record handle, the image's content (CheckFingerImage), then the record's kind against
// the extractor's.
YResult CheckUpdateArguments(HYFingerExtractor hExtractor, HYImage hImage, HYObject hRecord);

// The argument checks of a generalisation, in order: the extractor, the array, the
// three out-pointers, a count of 3 to 10, then each element: a finger record handle
// (-11 or -10 under the name arHRecords) of the extractor's kind.
YResult CheckGeneralizeArguments(HYFingerExtractor hExtractor, YInt32 recordCount, const HYFingerRecord* arHRecords,
                                 const void* pStatus, const void* pBaseTemplateIndex, const void* pHRecord);
