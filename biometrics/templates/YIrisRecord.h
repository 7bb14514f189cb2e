/* The iris record: the features of one eye. It keeps the size of the eye image it was
 * made from, the eye position, a quality byte, a 16-bit features version and a list of
 * feature images (binary iris codes); a saved record carries no feature image or two,
 * one of 64 x 32 and one of 16 x 16 bytes.
 *
 * Saved form (little-endian, version 1.0):
 *   0 "YIR" | 3 version 0x10 | 4 uint16 size = 16 + for each image 4 + width * height |
 *   6 headerSize 16 | 7 int16 width | 9 int16 height | 11 position (0, 1 or 2) |
 *   12 quality | 13 int16 featuresVersion | 15 imageCount (0 or 2) |
 *   16 per image: uint16 width (bytes per row), uint16 height (rows), the pixels row
 *   by row.
 * Readers take major version 1 with any minor version, start the images at headerSize
 * (at least 16), read any image count above 2 as 2 and refuse a count of 1; the size
 * field is reported, not compared with the images. */
#ifndef VIGILUX_TEMPLATES_YIRISRECORD_H
#define VIGILUX_TEMPLATES_YIRISRECORD_H

#include "biometrics/templates/YTemplateFlags.h"
#include "biometrics/templates/YTemplateReadInfo.h"
#include "core/YList.h"
#include "core/YObject.h"

/* One feature image: width x height bytes, row by row. */
typedef struct YIrisFeatureImage_ {
    YUInt16 width;  /* bytes per row */
    YUInt16 height; /* rows */
    YByte* pixels;  /* owned by the record unless it is noCopy */
} YIrisFeatureImage;

/* A boundary circle of the iris found by the iris extractor: width = height = twice
 * the radius. */
typedef struct YIrisCircle_ {
    YBool found;
    YInt32 left;
    YInt32 top;
    YInt32 width;
    YInt32 height;
} YIrisCircle;

#define YIRISR_BOUNDARY_VALUE_COUNT 74

/* The record instance. The eye geometry (circles and boundaries) is filled by the iris
 * extractor and kept in memory only: cloned, never saved or read. */
typedef struct YIrisRecord_ {
    YObject base;
    YBool reusable; /* ytfReusable at creation: may be refilled */
    YBool noCopy;   /* ytfNoCopy at creation: images point into the buffer last read */
    YInt16 width;   /* of the eye image the record was made from */
    YInt16 height;
    YByte quality;  /* 255: not set */
    YInt16 featuresVersion; /* 0x0501 for records of the iris extractor */
    YInt32 position;        /* eye position, 0 to 2 */
    YIrisCircle InnerCircle;
    YIrisCircle OuterCircle;
    YBool HasBoundaries;
    YSingle Boundaries[YIRISR_BOUNDARY_VALUE_COUNT];
    YList Features; /* YIrisFeatureImage items */
} YIrisRecord;

typedef HYObject HYIrisRecord;

Y_BEGIN_C_DECLS

HYType YIrisRecordTypeDescriptor(void);

YResult YIrisRecordCreate(YInt16 width, YInt16 height, YTemplateFlags flags, HYIrisRecord* pHRecord);
YResult YIrisRecordCreateFromMemory(const void* pBuffer, YSizeType bufferSize, YTemplateFlags flags,
                                    YIrisRecordReadInfo* pReadInfo, HYIrisRecord* pHRecord);
/* Refills a record created with ytfReusable; flags are not used. Leaves the error
 * record as it is on success. A refill whose images are no larger than the record's
 * allocates nothing, and a noCopy record copies nothing. */
YResult YIrisRecordReadFromMemory(HYIrisRecord hRecord, const void* pBuffer, YSizeType bufferSize,
                                  YTemplateFlags flags, YIrisRecordReadInfo* pReadInfo);
/* The clone owns copies of the images, also when the source is noCopy. */
YResult YIrisRecordClone(HYIrisRecord hRecord, HYIrisRecord* pHClonedRecord);
/* pBuffer NULL with bufferSize 0 asks for the size only; flags are not used. A record
 * whose saved form would not fit the 16-bit size field is refused (-8). */
YResult YIrisRecordSaveToMemory(HYIrisRecord hRecord, void* pBuffer, YSizeType bufferSize, YTemplateFlags flags,
                                YSizeType* pSize);
YResult YIrisRecordGetSize(HYIrisRecord hRecord, YTemplateFlags flags, YSizeType* pSize);
YResult YIrisRecordGetWidth(HYIrisRecord hRecord, YInt16* pValue);
YResult YIrisRecordGetHeight(HYIrisRecord hRecord, YInt16* pValue);
YResult YIrisRecordGetPosition(HYIrisRecord hRecord, YInt32* pValue);
/* 0 unknown, 1 or 2; any other value, taken unsigned, is refused (-12). */
YResult YIrisRecordSetPosition(HYIrisRecord hRecord, YInt32 value);
YResult YIrisRecordGetQuality(HYIrisRecord hRecord, YByte* pValue);
/* Stores the low 8 bits. */
YResult YIrisRecordSetQuality(HYIrisRecord hRecord, YInt32 value);
YResult YIrisRecordGetFeaturesVersion(HYIrisRecord hRecord, YInt16* pValue);
YResult YIrisRecordSetFeaturesVersion(HYIrisRecord hRecord, YInt16 value);
YResult YIrisRecordReadInfoDispose(YIrisRecordReadInfo* pReadInfo);

/* Over saved bytes. */
YResult YIrisRecordCheck(const void* pBuffer, YSizeType bufferSize);
/* Single fields of a saved record after a check of its header; they leave the error
 * record as it is on success. */
YResult YIrisRecordGetWidthMem(const void* pBuffer, YSizeType bufferSize, YInt16* pValue);
YResult YIrisRecordGetHeightMem(const void* pBuffer, YSizeType bufferSize, YInt16* pValue);
YResult YIrisRecordGetPositionMem(const void* pBuffer, YSizeType bufferSize, YByte* pValue);
YResult YIrisRecordGetQualityMem(const void* pBuffer, YSizeType bufferSize, YByte* pValue);
YResult YIrisRecordGetFeaturesVersionMem(const void* pBuffer, YSizeType bufferSize, YInt16* pValue);

Y_END_C_DECLS

#endif
