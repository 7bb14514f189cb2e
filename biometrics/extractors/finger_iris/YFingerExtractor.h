/* The finger extractor: turns an 8-bit grayscale image of a fingerprint (or, for a palm
 * extractor, of a palm print) into a finger record. Whether an extractor serves fingers
 * or palms is fixed when it is created and decides several defaults, limits and checks.
 *
 * Every function clears the calling thread's error record on entry and returns a
 * YResult. Extractors are freed with YObjectFree; one thread at a time uses an extractor.
 *
 * Parameters (ids of the parameter engine; YObjectResetParameters restores the defaults
 * of the extractor's kind, finger / palm):
 *
 * EnableBlockedParams 1 (boolean, 0); Crop 200 (boolean, 1); CropMaxVariance 201 (byte,
 * 50); MaxCroppedWidth 211 and MaxCroppedHeight 212 (int32, 2147483647, at least 0);
 * ProcHorzResolution 221 and ProcVertResolution 222 (int32, 500, at least 0); HelpStretch
 * 230 (boolean, 1); Mode 1000 (uint32, 0; the scanner profile: setting it rewrites both
 * groups with that profile's values and puts CropMaxVariance back to 50);
 * ExtractSingularPoints 130 (boolean, 1 / 0); ExtractQualities 111 (boolean, 0);
 * ExtractCurvatures 112 and ExtractGs 113 (boolean, 1); ExtractedRidgeCounts 120 (int32,
 * 6); MinMinutiaCount 119 (int32, 10 / 100); MaxMinutiaCount 110 (int32, 255 / 65535);
 * MaxCoreCount 131, MaxDeltaCount 132, MaxDoubleCoreCount 133 (int32, 15 / 255);
 * TemplateSize 100 (int32, 256 / 0); ExtractMinutiaType 140 (int32, 0); UseQuality 900
 * and UseSubRecordQualities 990 (boolean, 1 / 0); SelfMatchMaximalRotation 901 (byte,
 * 11); QualityThreshold 910 (byte, 100 / 0); SelfMatchYfingermUseNeighborRidgeCounts
 * 955, SelfMatchYfingermUseCurvatures 962, SelfMatchYfingermUseGs 964 (boolean, 1);
 * ReturnedImage 190 (int32, 1); GeneralizationThreshold 300 (int32, 60, at least 0);
 * GeneralizationMaximalRotation 301 (byte, 128, at most 128);
 * GeneralizationMinMinutiaCount 319 (int32, 10 / 100).
 *
 * The counts (minutiae 0..255 for fingers and 0..65535 for palms, singular points 0..15
 * and 0..255) are checked when set: -12 "Value pValue points to is out of range".
 * On a palm extractor whose EnableBlockedParams is 0, ExtractSingularPoints, UseQuality,
 * UseSubRecordQualities and TemplateSize store 0 whatever is set.
 *
 * Params 10000 holds the normal pass's values, LightParams 20000 the light pass's (a
 * light id is the normal id plus 10000). */
#ifndef VIGILUX_EXTRACTORS_FINGER_IRIS_YFINGEREXTRACTOR_H
#define VIGILUX_EXTRACTORS_FINGER_IRIS_YFINGEREXTRACTOR_H

#include "biometrics/extractors/face/YFaceExtractor.h"
#include "biometrics/templates/YFingerRecord.h"
#include "core/YObject.h"

typedef HYObject HYFingerExtractor;

#define YFINGEREX_PARAMETER_ENABLE_BLOCKED_PARAMS 1
#define YFINGEREX_PARAMETER_TEMPLATE_SIZE 100
#define YFINGEREX_PARAMETER_MAX_MINUTIA_COUNT 110
#define YFINGEREX_PARAMETER_EXTRACT_QUALITIES 111
#define YFINGEREX_PARAMETER_EXTRACT_CURVATURES 112
#define YFINGEREX_PARAMETER_EXTRACT_GS 113
#define YFINGEREX_PARAMETER_MIN_MINUTIA_COUNT 119
#define YFINGEREX_PARAMETER_EXTRACTED_RIDGE_COUNTS 120
#define YFINGEREX_PARAMETER_EXTRACT_SINGULAR_POINTS 130
#define YFINGEREX_PARAMETER_MAX_CORE_COUNT 131
#define YFINGEREX_PARAMETER_MAX_DELTA_COUNT 132
#define YFINGEREX_PARAMETER_MAX_DOUBLE_CORE_COUNT 133
#define YFINGEREX_PARAMETER_EXTRACT_MINUTIA_TYPE 140
#define YFINGEREX_PARAMETER_RETURNED_IMAGE 190
#define YFINGEREX_PARAMETER_CROP 200
#define YFINGEREX_PARAMETER_CROP_MAX_VARIANCE 201
#define YFINGEREX_PARAMETER_MAX_CROPPED_WIDTH 211
#define YFINGEREX_PARAMETER_MAX_CROPPED_HEIGHT 212
#define YFINGEREX_PARAMETER_PROC_HORZ_RESOLUTION 221
#define YFINGEREX_PARAMETER_PROC_VERT_RESOLUTION 222
#define YFINGEREX_PARAMETER_HELP_STRETCH 230
#define YFINGEREX_PARAMETER_GENERALIZATION_THRESHOLD 300
#define YFINGEREX_PARAMETER_GENERALIZATION_MAXIMAL_ROTATION 301
#define YFINGEREX_PARAMETER_GENERALIZATION_MIN_MINUTIA_COUNT 319
#define YFINGEREX_PARAMETER_USE_QUALITY 900
#define YFINGEREX_PARAMETER_SELF_MATCH_MAXIMAL_ROTATION 901
#define YFINGEREX_PARAMETER_QUALITY_THRESHOLD 910
#define YFINGEREX_PARAMETER_SELF_MATCH_USE_NEIGHBOR_RIDGE_COUNTS 955
#define YFINGEREX_PARAMETER_SELF_MATCH_USE_CURVATURES 962
#define YFINGEREX_PARAMETER_SELF_MATCH_USE_GS 964
#define YFINGEREX_PARAMETER_USE_SUB_RECORD_QUALITIES 990
#define YFINGEREX_PARAMETER_MODE 1000
#define YFINGEREX_PARAMETER_PARAMS 10000
#define YFINGEREX_PARAMETER_LIGHT_PARAMS 20000
/* A light-pass id from the normal-pass id of the same value. */
#define YFINGEREX_LIGHT_PARAMETER(normalId) ((normalId) + 10000)

/* TemplateSize values: the sub-records a record carries. */
#define YFINGEREX_TEMPLATE_SIZE_SMALL 0
#define YFINGEREX_TEMPLATE_SIZE_SMALL_MEDIUM 64
#define YFINGEREX_TEMPLATE_SIZE_LARGE_MEDIUM 128
#define YFINGEREX_TEMPLATE_SIZE_LARGE 256

/* ExtractedRidgeCounts values. */
#define YFINGEREX_RIDGE_COUNTS_NONE 0
#define YFINGEREX_RIDGE_COUNTS_FOUR_NEIGHBORS 1
#define YFINGEREX_RIDGE_COUNTS_EIGHT_NEIGHBORS 2
#define YFINGEREX_RIDGE_COUNTS_FOUR_NEIGHBORS_WITH_INDEXES 5
#define YFINGEREX_RIDGE_COUNTS_EIGHT_NEIGHBORS_WITH_INDEXES 6

/* ReturnedImage values. */
#define YFINGEREX_RETURNED_IMAGE_NONE 0
#define YFINGEREX_RETURNED_IMAGE_BINARIZED 1
#define YFINGEREX_RETURNED_IMAGE_SKELETONIZED 2

/* ExtractMinutiaType values. */
#define YFINGEREX_MINUTIA_TYPE_UNKNOWN 0
#define YFINGEREX_MINUTIA_TYPE_END 1
#define YFINGEREX_MINUTIA_TYPE_BIFURCATION 2

Y_BEGIN_C_DECLS

HYType YFingerExtractorTypeDescriptor(void);

/* A new finger (isPalm 0) or palm (isPalm non-zero) extractor with the defaults of its
 * kind. On failure *pHExtractor is NULL. */
YResult YFingerExtractorCreateEx(YBool isPalm, HYFingerExtractor* pHExtractor);
/* A new finger extractor. */
YResult YFingerExtractorCreate(HYFingerExtractor* pHExtractor);

/* Whether the extractor serves palms. */
YResult YFingerExtractorIsPalm(HYFingerExtractor hExtractor, YBool* pValue);

/* Whether the record is small: it carries the main sub-record alone. */
YResult YFingerExtractorIsSmallRecord(HYFingerRecord hRecord, YBool* pValue);

/* Extraction and update.
 *
 * Finger statuses (YExtractionStatus): 1 record made, 90 too few minutiae
 * (MinMinutiaCount), 100 record quality below QualityThreshold, 200 no generalised
 * record. */
#define YFINGEREX_STATUS_EXTRACTED 1
#define YFINGEREX_STATUS_TOO_FEW_MINUTIAE 90
#define YFINGEREX_STATUS_POOR_QUALITY 100
#define YFINGEREX_STATUS_NOT_GENERALIZED 200

/* A record of the print in hImage (8-bit grayscale, value range 0-255, at most 65535
 * pixels a side, 50 to 5000 ppi): the image is cropped to the print, resampled to
 * ProcHorzResolution x ProcVertResolution and passed over; coordinates are in 1/500
 * inch from the image's top-left corner whatever its resolution. impressionType 0-9
 * (finger) or 10-15 (palm) must fit the extractor's kind, position 0-10 (finger) or
 * 20-36 (palm) the impression type. With ReturnedImage not None the image's pixels are
 * replaced by the processed print (255 outside the crop).
 * *pHRecord receives the record only with status 1; with status 90 or 100 it is NULL and
 * the function still returns 0. */
YResult YFingerExtractorExtract(HYFingerExtractor hExtractor, HYImage hImage, YInt32 position, YInt32 impressionType,
                                YExtractionStatus* pExtractionStatus, HYFingerRecord* pHRecord);

/* Recomputes what a record of the normal extractor (CBEFF product type 256, else -10)
 * derives from the image around its features (G, ridge counts) from a new image of the
 * same print, keeping its minutiae and singular points exactly. The image is checked as
 * for YFingerExtractorExtract; the record's kind must fit the extractor's. Afterwards
 * the record carries the main sub-record alone, with qualities of 255. */
YResult YFingerExtractorUpdateRecord(HYFingerExtractor hExtractor, HYImage hImage, HYFingerRecord hRecord);

/* Generalisation and derived records. */

/* Merges 3 to 10 records of one finger (arHRecords, recordCount) into one: each
 * ordered pair is compared by a finger record matcher of the extractor's kind (the
 * extractor's Mode, GeneralizationThreshold and GeneralizationMaximalRotation), and the
 * minutiae most records agree on are kept, in the frame of the record that agrees best
 * with the others, whose index goes to *pBaseTemplateIndex (-1 when no record was
 * made). *pStatus is 1 with a new record in *pHRecord, or 90 (fewer main-sub-record
 * minutiae than GeneralizationMinMinutiaCount) or 200 (some pair of the records did not
 * match) with *pHRecord NULL; both are outcomes, not errors. The given records are not
 * changed. Checks in order: hExtractor; arHRecords, pHRecord, pBaseTemplateIndex, pStatus
 * (-11); recordCount 3..10 (-12 "recordCount is out of range"); each element a finger
 * record (-11 or -10 under the name arHRecords) of the extractor's kind (-10). */
YResult YFingerExtractorGeneralizeEx(HYFingerExtractor hExtractor, YInt32 recordCount,
                                     const HYFingerRecord* arHRecords, YExtractionStatus* pStatus,
                                     YInt32* pBaseTemplateIndex, HYFingerRecord* pHRecord);
/* YFingerExtractorGeneralizeEx without the status: no record and a base index of -1
 * whenever the status is not 1. */
YResult YFingerExtractorGeneralize(HYFingerExtractor hExtractor, YInt32 recordCount, const HYFingerRecord* arHRecords,
                                   HYFingerRecord* pHRecord, YInt32* pBaseTemplateIndex);

/* A light record (CBEFF product type 512) from a large record of the normal extractor
 * (product type 256, all six sub-records, else -10): its main sub-record holds the
 * source's light sub-record, its inverted one (unless withoutInverted) the light
 * inverted sub-record; the ridge counts and the ridge-counts type only when
 * withRidgeCounts. Size, resolutions, position, impression type, pattern class,
 * quality, G, minutia format, singular points and block orientations are the
 * source's. */
YResult YFingerExtractorCreateLightRecord(HYFingerRecord hRecord, YBool withoutInverted, YBool withRidgeCounts,
                                          HYFingerRecord* pHLightRecord);
/* A small record (no sub-record but the main one) of any finger record: its main
 * sub-record holds the source's light sub-record with its ridge counts; the product
 * type, the ridge-counts type and the fields of a light record are the source's. */
YResult YFingerExtractorCreateSmallRecord(HYFingerRecord hRecord, HYFingerRecord* pHSmallRecord);

Y_END_C_DECLS

#endif
