/* The face record: the feature blocks of one face sample, all of one size, with a
 * quality byte, a kind byte and a 16-bit features version.
 *
 * Saved form (little-endian), as written (version 3.2):
 *   0 "YAR" | 3 version 0x32 | 4 uint32 size = 18 + blockCount * blockSize |
 *   8 headerSize 18 | 9 quality | 10 blockCount | 11 kind | 12 uint32 blockSize |
 *   16 int16 featuresVersion | 18 the blocks back to back.
 * Readers take major version 3 with any minor version: minor 0 has a 15-byte header
 * (9-12 blockSize, 13 blockCount, 14 kind; no quality or features version), minor 1
 * a 16-byte one (as 3.2 without the features version); from minor 1 on at most 25
 * blocks are read. */
#ifndef VIGILUX_TEMPLATES_YFACERECORD_H
#define VIGILUX_TEMPLATES_YFACERECORD_H

#include "biometrics/templates/YTemplateFlags.h"
#include "biometrics/templates/YTemplateReadInfo.h"
#include "core/YList.h"
#include "core/YObject.h"

/* The record instance. The face extractor and the template generaliser fill
 * Subrecords, blockSize, quality and kind; the matchers read Subrecords and
 * blockSize. */
typedef struct YFaceRecord_ {
    YObject base;
    YBool reusable; /* ytfReusable at creation: may be refilled; blocks 16-byte aligned */
    YBool noCopy;   /* ytfNoCopy at creation: blocks point into the buffer last read */
    YByte quality;  /* 255: not measured */
    YUInt32 kind;   /* an opaque byte, 1 unless set otherwise */
    YInt32 blockSize; /* bytes in every block (an owned block may be longer, never shorter) */
    union {
        YInt16 featuresVersion; /* 0x0302 for records of the face extractor */
        YInt16 CbeffProductType; /* the same field under the matchers' and extractor's name */
    };
    YList Subrecords; /* block pointers */
} YFaceRecord;

typedef HYObject HYFaceRecord;

Y_BEGIN_C_DECLS

HYType YFaceRecordTypeDescriptor(void);

YResult YFaceRecordCreate(YTemplateFlags flags, HYFaceRecord* pHRecord);
YResult YFaceRecordCreateFromMemory(const void* pBuffer, YSizeType bufferSize, YTemplateFlags flags,
                                    YFaceRecordReadInfo* pReadInfo, HYFaceRecord* pHRecord);
/* Refills a record created with ytfReusable; flags are not used. Leaves the error
 * record as it is on success. */
YResult YFaceRecordReadFromMemory(HYFaceRecord hRecord, const void* pBuffer, YSizeType bufferSize,
                                  YTemplateFlags flags, YFaceRecordReadInfo* pReadInfo);
YResult YFaceRecordClone(HYFaceRecord hRecord, HYFaceRecord* pHClonedRecord);
YResult YFaceRecordCloneEx(HYFaceRecord hRecord, YInt32 leaveSubrecordCount, HYFaceRecord* pHClonedRecord);
/* pBuffer NULL with bufferSize 0 asks for the size only. ytfFirstBlockOnly writes the
 * first block only. */
YResult YFaceRecordSaveToMemory(HYFaceRecord hRecord, void* pBuffer, YSizeType bufferSize, YTemplateFlags flags,
                                YSizeType* pSize);
YResult YFaceRecordGetSize(HYFaceRecord hRecord, YTemplateFlags flags, YSizeType* pSize);
YResult YFaceRecordGetQuality(HYFaceRecord hRecord, YByte* pValue);
YResult YFaceRecordSetQuality(HYFaceRecord hRecord, YInt32 value);
YResult YFaceRecordGetFeaturesVersion(HYFaceRecord hRecord, YInt16* pValue);
YResult YFaceRecordSetFeaturesVersion(HYFaceRecord hRecord, YInt32 value);
YResult YFaceRecordReadInfoDispose(YFaceRecordReadInfo* pReadInfo);

/* Over saved bytes. */
YResult YFaceRecordCheck(const void* pBuffer, YSizeType bufferSize);
/* Byte 9 (255 for a minor-0 record, which has no quality). Leaves the error record as
 * it is on success. */
YResult YFaceRecordGetQualityMem(const void* pBuffer, YSizeType bufferSize, YByte* pValue);
/* Bytes 16-17 (0 for minor-0 and minor-1 records, which have no features version). */
YResult YFaceRecordGetFeaturesVersionMem(const void* pBuffer, YSizeType bufferSize, YInt16* pValue);

Y_END_C_DECLS

#endif
