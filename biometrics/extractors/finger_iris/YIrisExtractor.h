/* The iris extractor: turns one grayscale eye image into one iris record. It finds the
 * pupil and iris boundaries as circles on a reduced copy of the image (optionally
 * refined into Fourier-series curves), unwraps the iris ring of the full-resolution
 * image into a strip of Width angles by Height radii with a mask of unusable positions,
 * and encodes the strip into the record's two binary code images.
 *
 * Images accepted: a YGrayscaleImage with minimum pixel value 0 and maximum 255, at most
 * 65535 (Y_USHORT_MAX) pixels wide and high; a mask image (non-zero pixels must not be
 * used) is such an image of the same size as the eye image. Every function clears the
 * calling thread's error record on entry and returns a YResult. Extractors are freed
 * with YObjectFree; one thread at a time uses an extractor.
 *
 * Parameters, by group (ids of the parameter engine; YObjectResetParameters restores the
 * defaults):
 *
 * Segment (10000): Deinterlace (boolean, 1: odd rows become the mean of their
 * neighbours first), InnerBoundaryFrom 20 and InnerBoundaryTo 80 (pupil radii searched),
 * OuterBoundaryFrom 70 and OuterBoundaryTo 145 (iris radii searched), each int32 10 to
 * 256 in pixels of the given image, a From never above its To (-12 otherwise, the value
 * unchanged); PreciseInnerBoundary (boolean, 1: a second, narrower pupil search),
 * PibLeavePercent (single, 0.33: its half-width as a fraction of the first radius),
 * UseSnakes (boolean, 1: refine both circles into curves and unwrap along them),
 * UseEyelids (boolean, 0: stored only), Circle0 (pupil centre tolerance), Circle1 (hint
 * row) and Circle2 (hint column), int32, -1 for none.
 *
 * Extract (10100): Width (int32, 256, 64 to 1024: angles of the strip), Height (int32,
 * 32 after a reset; a value set must lie within 64 to 1024: radii of the strip).
 * Extract (10200): Threshold (byte, 0: stored only). */
#ifndef VIGILUX_EXTRACTORS_FINGER_IRIS_YIRISEXTRACTOR_H
#define VIGILUX_EXTRACTORS_FINGER_IRIS_YIRISEXTRACTOR_H

#include "biometrics/templates/YIrisRecord.h"
#include "core/YObject.h"
#include "images/YImage.h"

typedef HYObject HYIrisExtractor;

#define YIRISEX_PARAMETER_SEGMENT 10000
#define YIRISEX_PARAMETER_DEINTERLACE 10001
#define YIRISEX_PARAMETER_INNER_BOUNDARY_FROM 10002
#define YIRISEX_PARAMETER_INNER_BOUNDARY_TO 10003
#define YIRISEX_PARAMETER_OUTER_BOUNDARY_FROM 10004
#define YIRISEX_PARAMETER_OUTER_BOUNDARY_TO 10005
#define YIRISEX_PARAMETER_USE_SNAKES 10006
#define YIRISEX_PARAMETER_CIRCLE0 10007
#define YIRISEX_PARAMETER_CIRCLE1 10008
#define YIRISEX_PARAMETER_CIRCLE2 10009
#define YIRISEX_PARAMETER_USE_EYELIDS 10010
#define YIRISEX_PARAMETER_PRECISE_INNER_BOUNDARY 10011
#define YIRISEX_PARAMETER_PIB_LEAVE_PERCENT 10012

#define YIRISEX_PARAMETER_EXTRACT 10100
#define YIRISEX_PARAMETER_WIDTH 10101
#define YIRISEX_PARAMETER_HEIGHT 10102

#define YIRISEX_PARAMETER_EXTRACT_THRESHOLD_GROUP 10200
#define YIRISEX_PARAMETER_THRESHOLD 10201

/* Extraction statuses. */
#define YIRISEX_STATUS_EXTRACTED 1       /* the record is returned */
#define YIRISEX_STATUS_IRIS_NOT_FOUND 2  /* no record */

#define YIRISEX_DETAIL_POINT_COUNT 32

/* A boundary point in image pixels. */
typedef struct YIrisDetailPoint_ {
    YInt32 x;
    YInt32 y;
} YIrisDetailPoint;

/* What the boundary search found: point k of each boundary lies at the angle k pi / 16
 * counter-clockwise from the positive x axis (image rows grow downwards), coordinates
 * rounded half away from zero, in pixels of the image searched. */
typedef struct YIrisSegmentationDetails_ {
    YBool innerFound;
    YIrisDetailPoint inner[YIRISEX_DETAIL_POINT_COUNT];
    YBool outerFound;
    YIrisDetailPoint outer[YIRISEX_DETAIL_POINT_COUNT];
} YIrisSegmentationDetails;

/* The outer boundary of an extraction, in pixels of the image given. */
typedef struct YIrisExtractionDetails_ {
    YBool found;
    YIrisDetailPoint outer[YIRISEX_DETAIL_POINT_COUNT];
} YIrisExtractionDetails;

Y_BEGIN_C_DECLS

HYType YIrisExtractorTypeDescriptor(void);

/* A new extractor with the default parameters. On failure *pHExtractor is NULL. */
YResult YIrisExtractorCreate(HYIrisExtractor* pHExtractor);

/* Extracts the record of the eye in hImage at the eye position `position` (0 to 2;
 * others -12). *pExtractionStatus receives 1 and *pHRecord the new record (the caller
 * frees it with YObjectFree), or status 2 and NULL when no plausible iris is found (the
 * result is 0). pDetails may be NULL. On failure *pHRecord is NULL, and the extractor's
 * parameters are as they were. */
YResult YIrisExtractorExtract(HYIrisExtractor hExtractor, HYImage hImage, YInt32 position,
                              YIrisExtractionDetails* pDetails, YInt32* pExtractionStatus, HYIrisRecord* pHRecord);
/* The same; the third argument is not used. */
YResult YIrisExtractorExtractEx(HYIrisExtractor hExtractor, HYImage hImage, void* reserved, YInt32 position,
                                YIrisExtractionDetails* pDetails, YInt32* pExtractionStatus, HYIrisRecord* pHRecord);
/* The same with a mask image (may be NULL: nothing masked) of hImage's size whose
 * non-zero pixels are left out of the iris codes; another size -10. */
YResult YIrisExtractorExtractWithMask(HYIrisExtractor hExtractor, HYImage hImage, HYImage hImageMask,
                                      YInt32 position, YIrisExtractionDetails* pDetails, YInt32* pExtractionStatus,
                                      HYIrisRecord* pHRecord);

/* Finds the boundaries in hImage with the ranges as set and stores them in the record
 * (InnerCircle, OuterCircle and, with UseSnakes, HasBoundaries and Boundaries).
 * hImageMask is accepted and not used. Both found flags of *pDetails are 0 when a circle
 * is not found or the two are implausible (iris radius below 1.05 times the pupil's, or
 * the pupil's below 0.6 InnerBoundaryFrom). */
YResult YIrisExtractorSegment(HYIrisExtractor hExtractor, HYImage hImage, HYImage hImageMask, HYIrisRecord hRecord,
                              YIrisSegmentationDetails* pDetails);

/* Unwraps the iris ring of hImage between the record's circles (with UseSnakes between
 * its Boundaries curves) into pPixels and pMask, Width x Height bytes each (mask 0
 * usable, 255 masked). hImageMask (of hImage's size) marks pixels not to be used;
 * without UseSnakes it is required (-11 "imageMask is NULL"). hSourceImage and reserved
 * are not used. */
YResult YIrisExtractorUnwrap(HYIrisExtractor hExtractor, HYImage hImage, HYImage hSourceImage, HYImage hImageMask,
                             HYIrisRecord hRecord, void* reserved, YByte* pPixels, YByte* pMask);

Y_END_C_DECLS

#endif
