/* The face extractor: finds the faces of an 8-bit grayscale image, locates their eyes
 * and turns a face into a face template; it holds the settings of every step as
 * parameters, the rotated face detectors and the Gabor filter banks that follow from
 * them, and the state of one extraction from a stream of frames.
 *
 * Images accepted by every detection and extraction function: a YGrayscaleImage with
 * minimum pixel value 0 and maximum 255, at most 65535 (Y_USHORT_MAX) pixels wide and
 * high. Every function clears the calling thread's error record on entry, checks its
 * handle and pointer arguments in the order of its arguments and returns a YResult.
 * Extractors are freed with YObjectFree; one thread at a time uses an extractor, and its
 * parameters do not change while it works.
 *
 * Parameters, by group (ids of the parameter engine; YObjectResetParameters restores the
 * defaults and abandons a stream extraction; while a stream extraction runs every write
 * fails with -7):
 *
 * Face (10100): MinIod and MaxIod (int32, 40 and 4000, 10 to 16384; each drags the
 * other along so that MinIod <= MaxIod), ConfidenceThreshold (double, 50, 0 to 100: a
 * face passes when its confidence is above v / 2 + 25), FavorLargestFace (boolean,
 * true: DetectFaces lists the largest first, else the most confident), MaxRollAngleDeviation
 * (int16, 15, 0 to 180: 1 detector up to 15, 3 from 16, 5 from 46 ... 12 from 166),
 * Deinterlace and StretchContrast (booleans, false), ImageRatioStep (single, 2^(1/3),
 * above 1 and below 2: the scale step of the detection pyramid).
 *
 * Eyes (10200): UseRadialSymmetry (true), ObserveX 63, ObserveY 42, MinRadius 10,
 * MaxRadius 12, RsvThreshold 200000 (int32, 0 and up), RsaThreshold (single, pi/20),
 * RscThreshold (single, 0.13), UseFrontalFaceClassifier (false at creation; a reset
 * leaves it as it is).
 *
 * Extract (10300): see the YFEX_PARAMETER_ constants; TemplateSize (Small, Medium,
 * Large, VeryLarge; default Large) also sets the three translation types;
 * CompressedTemplateSize accepts Small, Medium and Large.
 *
 * Stream (10400): BestRecordCount 5 (1 to 16), UseLivenessCheck false, LivenessThreshold
 * 50 (0 to 100), MaxRecordsPerTemplate 4 (1 to 255).
 *
 * Generalization (10500): Unused (int32, 0 at creation, not reset). */
#ifndef VIGILUX_EXTRACTORS_FACE_YFACEEXTRACTOR_H
#define VIGILUX_EXTRACTORS_FACE_YFACEEXTRACTOR_H

#include "biometrics/extractors/face/YFaceDetection.h"
#include "biometrics/templates/YFaceTemplate.h"
#include "core/YObject.h"
#include "images/YImage.h"

typedef HYObject HYFaceExtractor;

/* Template sizes: feature blocks per record 1, 5, 9 and 25. */
#define YFEX_TEMPLATE_SIZE_SMALL 0
#define YFEX_TEMPLATE_SIZE_MEDIUM 64
#define YFEX_TEMPLATE_SIZE_LARGE 128
#define YFEX_TEMPLATE_SIZE_VERY_LARGE 256

/* The outcome of one face template extraction. */
typedef enum YExtractionStatus_ {
    yesNone = 0,
    yesTemplateExtracted = 1, /* the only status that returns a template */
    yesFaceNotDetected = 2,
    yesEyesNotDetected = 3,
    yesFaceTooCloseToImageBorder = 4,
    yesPoorQuality1 = 100, /* a partial face quality below FaceQualityThreshold */
    yesPoorQuality2 = 101,
    yesPoorQuality3 = 102,
    yesLivenessCheckFailed = 200,
    yesNoTemplateFromStream = 300
} YExtractionStatus;

#define YFEX_PARAMETER_FACE 10100
#define YFEX_PARAMETER_MIN_IOD 10101
#define YFEX_PARAMETER_MAX_IOD 10102
#define YFEX_PARAMETER_CONFIDENCE_THRESHOLD 10103
#define YFEX_PARAMETER_FAVOR_LARGEST_FACE 10104
#define YFEX_PARAMETER_MAX_ROLL_ANGLE_DEVIATION 10105
#define YFEX_PARAMETER_DEINTERLACE 10106
#define YFEX_PARAMETER_IMAGE_RATIO_STEP 10107
#define YFEX_PARAMETER_STRETCH_CONTRAST 10108

#define YFEX_PARAMETER_EYES 10200
#define YFEX_PARAMETER_OBSERVE_X 10206
#define YFEX_PARAMETER_OBSERVE_Y 10207
#define YFEX_PARAMETER_MIN_RADIUS 10208
#define YFEX_PARAMETER_MAX_RADIUS 10209
#define YFEX_PARAMETER_RSV_THRESHOLD 10210
#define YFEX_PARAMETER_RSA_THRESHOLD 10211
#define YFEX_PARAMETER_RSC_THRESHOLD 10212
#define YFEX_PARAMETER_USE_RADIAL_SYMMETRY 10213
#define YFEX_PARAMETER_USE_FRONTAL_FACE_CLASSIFIER 10214

#define YFEX_PARAMETER_EXTRACT 10300
#define YFEX_PARAMETER_COMPRESS 10302
#define YFEX_PARAMETER_USE_GEOMETRIC_NORMALIZATION 10303
#define YFEX_PARAMETER_CHECK_FACE_QUALITY 10304
#define YFEX_PARAMETER_USE_PHOTOMETRIC_NORMALIZATION 10305
#define YFEX_PARAMETER_USE_CLUSTER_NORMALIZATION 10306
#define YFEX_PARAMETER_CORRECTION_ANGLE 10307
#define YFEX_PARAMETER_NUMERATOR 10309
#define YFEX_PARAMETER_DENOMINATOR 10310
#define YFEX_PARAMETER_UP_DENOMINATOR 10311
#define YFEX_PARAMETER_YAW_ANGLE 10312
#define YFEX_PARAMETER_PITCH_ANGLE 10313
#define YFEX_PARAMETER_ROLL_ANGLE 10314
#define YFEX_PARAMETER_RADIUS_COEF 10315
#define YFEX_PARAMETER_CENTER_TRANSL_TYPE 10316
#define YFEX_PARAMETER_CORNER_TRANSL_TYPE 10317
#define YFEX_PARAMETER_SIDE_TRANSL_TYPE 10318
#define YFEX_PARAMETER_USE_DETECTED_EYES 10319
#define YFEX_PARAMETER_USE_PHN_SQI_WITH_GLOBAL_HIST_EQ 10320
#define YFEX_PARAMETER_USE_PHN_LOCAL_HIST_EQ 10321
#define YFEX_PARAMETER_USE_PHN_LOCAL_NORMALIZATION 10322
#define YFEX_PARAMETER_USE_PHN_DOG 10323
#define YFEX_PARAMETER_SUM_PHOTOMETRIC_NORMALIZATIONS 10330
#define YFEX_PARAMETER_USE_PHN_SUM_OF_LHE_AND_LN 10331
#define YFEX_PARAMETER_PHN_SQI_BLUR_RADIUS 10340
#define YFEX_PARAMETER_PHN_LOCAL_HIST_EQ_RADIUS 10341
#define YFEX_PARAMETER_PHN_LOCAL_NORMALIZATION_RADIUS 10342
#define YFEX_PARAMETER_FACE_QUALITY_THRESHOLD 10350
#define YFEX_PARAMETER_TEMPLATE_SIZE 10360
#define YFEX_PARAMETER_CHECK_TOO_CLOSE_TO_IMAGE_BORDER 10370
#define YFEX_PARAMETER_COMPRESSED_TEMPLATE_SIZE 10601
#define YFEX_PARAMETER_DEINTERLACE_VERTICALLY 10701

#define YFEX_PARAMETER_STREAM 10400
#define YFEX_PARAMETER_BEST_RECORD_COUNT 10401
#define YFEX_PARAMETER_USE_LIVENESS_CHECK 10402
#define YFEX_PARAMETER_LIVENESS_THRESHOLD 10403
#define YFEX_PARAMETER_MAX_RECORDS_PER_TEMPLATE 10408

#define YFEX_PARAMETER_GENERALIZATION 10500
#define YFEX_PARAMETER_UNUSED 10501

Y_BEGIN_C_DECLS

HYType YFaceExtractorTypeDescriptor(void);

/* A new extractor with the default parameters. On failure *pHExtractor is NULL. */
YResult YFaceExtractorCreate(HYFaceExtractor* pHExtractor);

/* Every face of the image whose confidence is above the threshold, largest first with
 * FavorLargestFace, else most confident first. *pArFaces receives an array allocated
 * with the core's allocator (the caller frees it with YMemFree), or NULL with
 * *pFaceCount 0 when no face passes. */
YResult YFaceExtractorDetectFaces(HYFaceExtractor hExtractor, HYImage hImage, YInt32* pFaceCount,
                                  YDetectedFace** pArFaces);

/* The one face with the highest confidence above the threshold: *pDetected 1 and *pFace
 * the face, or *pDetected 0 with *pFace untouched. */
YResult YFaceExtractorDetectFace(HYFaceExtractor hExtractor, HYImage hImage, YBool* pDetected, YDetectedFace* pFace);

/* The detection details of the face: the face with its roll refined by up to 20 degrees
 * (Yaw and Pitch 0) and its two eyes with their confidences; EyesAvailable when either
 * confidence is above 0. */
YResult YFaceExtractorDetectFacialFeatures(HYFaceExtractor hExtractor, HYImage hImage, const YDetectedFace* pFace,
                                           YFaceDetectionDetails* pDetectionDetails);

/* A new template whose records keep the first feature blocks of the source's records
 * for templateSize: Small 1, Medium 5, Large 9 (with their quality and product type).
 * Another size -12 "Invalid destination template size"; a record with fewer blocks -10
 * "YFaceRecord is already compressed". The source is not changed; on failure
 * *pHDstTemplate is left as it was. */
YResult YFaceExtractorCompress(HYFaceTemplate hSrcTemplate, YInt32 templateSize, HYFaceTemplate* pHDstTemplate);
/* The same to the extractor's CompressedTemplateSize. */
YResult YFaceExtractorCompressEx(HYFaceExtractor hExtractor, HYFaceTemplate hSrcTemplate,
                                 HYFaceTemplate* pHDstTemplate);

/* The template of the face that the detection details describe (FaceAvailable or
 * EyesAvailable must be set): the eyes (the details' own, or with UseDetectedEyes off and
 * a face available those estimated from the face box), the border check, deinterlacing
 * of an interlaced face region, then for each pose variant of TemplateSize the geometric
 * normalisation, the quality check (frontal variant), the photometric normalisation and
 * the feature blocks; with Compress the result is cut to CompressedTemplateSize.
 * *pStatus is set to 0 first (pStatus is checked before anything else). Status 1: the
 * result is 0 and *pHTemplate the new template (the caller's); any other status: the
 * result is 0 and *pHTemplate NULL. Neither flag set -10 "Face of facial features
 * locations are not present in the detection details". On a failure *pHTemplate is
 * untouched and *pStatus 0, or 1 when only the compression failed. */
YResult YFaceExtractorExtract(HYFaceExtractor hExtractor, HYImage hImage,
                              const YFaceDetectionDetails* pDetectionDetails, YInt32* pStatus,
                              HYFaceTemplate* pHTemplate);

/* Detection, facial features and extraction of the best face of the image: both flags of
 * the details are cleared first; no face status 2 and no eye status 3, each with
 * *pHTemplate NULL; otherwise YFaceExtractorExtract with the details found. */
YResult YFaceExtractorDetectAndExtract(HYFaceExtractor hExtractor, HYImage hImage,
                                       YFaceDetectionDetails* pDetectionDetails, YInt32* pStatus,
                                       HYFaceTemplate* pHTemplate);

/* One template made from the records of templateCount templates of one person: the
 * records of all templates in order, at most MaxRecordsPerTemplate of them coming out
 * (records copied when there are no more than that, else clustered by their feature
 * bits and each cluster merged by a bitwise majority). Every record must carry the
 * CbeffProductType of the first record whose CbeffProductType is not 0. On success
 * *pStatus 1, *pBaseTemplateIndex 0 and *pHTemplate the new template (the caller's); the
 * templates handed in are only read. NULL arHTemplates, pStatus, pBaseTemplateIndex or
 * pHTemplate -11; templateCount below 1 -12 "templateCount is out of range"; a NULL
 * entry -11 "arHTemplates[i] is NULL", one that is not a face template -10, one without
 * records -10 "arHTemplates[i] is invalid"; differing product types -10 "Inconsistent
 * CbeffProductType field in the records"; records of differing shapes -10
 * "ppRecords[i] is invalid"; more than 65535 records -12 "recordCount is out of range".
 * On failure *pStatus is 0 and *pBaseTemplateIndex and *pHTemplate are untouched. */
YResult YFaceExtractorGeneralize(HYFaceExtractor hExtractor, YInt32 templateCount, const HYFaceTemplate* arHTemplates,
                                 YInt32* pStatus, YInt32* pBaseTemplateIndex, HYFaceTemplate* pHTemplate);
/* The same without status and base index. */
YResult YFaceExtractorGeneralizeTemplates(HYFaceExtractor hExtractor, YInt32 templateCount,
                                          const HYFaceTemplate* arHTemplates, HYFaceTemplate* pHTemplate);

/* Extraction from a stream: one template from durationInFrames consecutive frames of
 * one person. ExtractStart (durationInFrames above 0, else -12 "durationInFrames is out
 * of range") discards any running stream and starts a new one; while it runs every
 * parameter write fails with -7.
 *
 * ExtractNextEx hands in the next frame: the best face is detected into the details
 * (their flags are cleared first), its eyes located and its template extracted. Before
 * the last frame the status is 0 and no template comes out. With the last frame the
 * stream ends: without UseLivenessCheck the templates of all frames are generalised
 * (status 1, *pBaseFrameIndex the last frame's index; 300 when no frame gave one); with
 * it every frame gives a small one-block template, the run is scored from how much these
 * differ and how still the picture around the face stays, a score below
 * LivenessThreshold gives status 200, and otherwise the BestRecordCount frames that agree
 * most with the rest are extracted again at the full TemplateSize and merged into one
 * record (status 1 and the last frame's index). A status other than 1 is the worst
 * status of the frames when that is greater. *pBaseFrameIndex -1, *pHTemplate NULL and
 * *pStatus 0 are written first; the template is the caller's. Without a running stream
 * -7 "Extraction from stream is not initialized". Any failure past the check of
 * hExtractor ends the stream. */
YResult YFaceExtractorExtractStart(HYFaceExtractor hExtractor, YInt32 durationInFrames);
YResult YFaceExtractorExtractNextEx(HYFaceExtractor hExtractor, HYImage hImage,
                                    YFaceDetectionDetails* pDetectionDetails, YInt32* pBaseFrameIndex,
                                    HYFaceTemplate* pHTemplate, YInt32* pStatus);
/* The same without the base frame index. */
YResult YFaceExtractorExtractNext(HYFaceExtractor hExtractor, HYImage hImage,
                                  YFaceDetectionDetails* pDetectionDetails, HYFaceTemplate* pHTemplate,
                                  YInt32* pStatus);

Y_END_C_DECLS

#endif
