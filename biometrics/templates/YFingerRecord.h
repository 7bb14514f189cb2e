/* The finger record: the features of one fingerprint or one palm print.
 *
 * A record is a palm record exactly when its impression type is 10 or more; its kind
 * is fixed at creation (or by the record it was read from) and decides the coordinate
 * ranges, the limits and the allowed positions and pattern classes:
 *
 *                                  finger record            palm record
 *   minutiae per sub-record        255                      65535
 *   cores, deltas, double cores    15 each                  255 each
 *   x and y                        0-2047, inside the image 0-16383
 *   position                       0-10                     20-36
 *   impression type                0-9                      10-15
 *   pattern class                  0-12 or 15               0
 *
 * A point of a finger record lies inside the image when
 * (x * horzResolution + 250) / 500 < width and likewise for y (integer division):
 * coordinates count 500 units per resolution unit whatever the image resolution. A
 * record created with ytfUnboundedCoordinates skips that test.
 *
 * The record holds six sub-records (YFingerSubRecord.h); the main one is always
 * present, the others follow subRecordFlags, which the high byte of the CBEFF product
 * type restricts: high byte 1 allows flags 0, 1, 7 and 31, high byte 2 allows 0 and
 * 1, any other high byte only 0. Changing the CBEFF product type to one that does not
 * allow the present flags empties sub-records 2-6 and clears the flags. */
#ifndef VIGILUX_TEMPLATES_YFINGERRECORD_H
#define VIGILUX_TEMPLATES_YFINGERRECORD_H

#include "biometrics/templates/YFingerSubRecord.h"
#include "biometrics/templates/YTemplateFlags.h"
#include "biometrics/templates/YTemplateReadInfo.h"

#define YFINGERR_MAX_FINGER_MINUTIA_COUNT 255
#define YFINGERR_MAX_FINGER_CORE_COUNT 15
#define YFINGERR_MAX_FINGER_DELTA_COUNT 15
#define YFINGERR_MAX_FINGER_DOUBLE_CORE_COUNT 15
#define YFINGERR_MAX_FINGER_COORDINATE 2047
#define YFINGERR_MAX_PALM_MINUTIA_COUNT 65535
#define YFINGERR_MAX_PALM_CORE_COUNT 255
#define YFINGERR_MAX_PALM_DELTA_COUNT 255
#define YFINGERR_MAX_PALM_DOUBLE_CORE_COUNT 255
#define YFINGERR_MAX_PALM_COORDINATE 16383
/* The first palm impression type. */
#define YFINGERR_MIN_PALM_IMPRESSION_TYPE 10

#define YFINGERR_SUB_RECORD_COUNT 6

/* Indexes of the six sub-records in YFingerRecord.subRecords. Sub-records 2, 4 and 6
 * hold features of the inverted image. */
enum {
    yfsrSubRecord = 0,
    yfsrInvertedSubRecord = 1,
    yfsrExtraSubRecord = 2,
    yfsrExtraInvertedSubRecord = 3,
    yfsrLightSubRecord = 4,
    yfsrLightInvertedSubRecord = 5
};

/* Bits of subRecordFlags: which of sub-records 2-6 are present. */
enum {
    yfsrfInvertedSubRecord = 1,
    yfsrfExtraSubRecord = 2,
    yfsrfExtraInvertedSubRecord = 4,
    yfsrfLightSubRecord = 8,
    yfsrfLightInvertedSubRecord = 16
};

/* A block-orientation byte: 0-119 an orientation in 120 steps, 255 none. */
#define YFINGERR_NO_BLOCK_ORIENTATION 255

/* Angles are -1 for none, else 0-255 (256ths of a full turn). */
typedef struct YFingerCore_ {
    YUInt16 x;
    YUInt16 y;
    YInt32 angle;
} YFingerCore;

typedef struct YFingerDelta_ {
    YUInt16 x;
    YUInt16 y;
    YInt32 angle1;
    YInt32 angle2;
    YInt32 angle3;
} YFingerDelta;

typedef struct YFingerDoubleCore_ {
    YUInt16 x;
    YUInt16 y;
} YFingerDoubleCore;

/* What the last read left for decoding the sub-records' stored minutiae later. */
typedef struct YFingerRecordReadContext_ {
    YByte majorVersion;
    YByte minorVersion;
    YInt32 maxX; /* the largest coordinates inside the image */
    YInt32 maxY;
    YByte storedMinutiaSize;   /* version 2 */
    YByte expectedMinutiaSize; /* 4 plus one per optional field the stored format announces */
    YBool storedHasQuality;
    YBool storedHasCurvature;
    YBool storedHasG;
    YBool skipQualities; /* the reader drops them */
    YBool skipCurvatures;
    YBool skipGs;
    YBool skipRidgeCounts;
    YInt32 storedRidgeCountsType;
} YFingerRecordReadContext;

/* The record instance. The finger extractor and the matchers read and write these
 * fields directly; the block-orientation grid is sized through the record's storage
 * (blockOrientationsCapacity bytes, owned). */
typedef struct YFingerRecord_ {
    YObject base;
    YBool allowRefill;          /* ytfAllowRefill at creation */
    YBool reusable;             /* ytfReusable at creation: packed neighbour entries, lazy completion */
    YBool unboundedCoordinates; /* ytfUnboundedCoordinates at creation */
    YUInt16 width;              /* the source image; never 0 */
    YUInt16 height;
    YUInt16 horzResolution;
    YUInt16 vertResolution;
    YInt32 position;
    YInt32 impressionType;
    YInt32 patternClass;
    YByte quality; /* 255 after a reset */
    YByte g;       /* 255 after a reset */
    YUInt16 cbeffProductType;
    YInt32 subRecordFlags;
    YInt32 ridgeCountsType;
    YInt32 minutiaFormat; /* yfmf bits */
    YFingerRecordReadContext readContext;
    YFingerSubRecord subRecords[YFINGERR_SUB_RECORD_COUNT];
    YList Cores;       /* YFingerCore */
    YList Deltas;      /* YFingerDelta */
    YList DoubleCores; /* YFingerDoubleCore */
    YInt32 boWidth;    /* the grid in blocks; 0 when there is none */
    YInt32 boHeight;
    YByte* blockOrientations; /* boWidth x boHeight bytes, row by row */
    YUInt32 blockOrientationsCapacity;
} YFingerRecord;

typedef HYObject HYFingerRecord;

Y_BEGIN_C_DECLS

HYType YFingerRecordTypeDescriptor(void);

/* A new empty finger record. */
YResult YFingerRecordCreate(YUInt16 width, YUInt16 height, YUInt16 horzResolution, YUInt16 vertResolution,
                            YTemplateFlags flags, HYFingerRecord* pHRecord);
/* A new empty finger or palm record: position and impression type 0 (finger) or 20
 * and 10 (palm), quality and G 255, everything else 0 or empty. Flags kept:
 * ytfAllowRefill, ytfReusable, ytfUnboundedCoordinates. Any size 0: -10. */
YResult YFingerRecordCreateEx(YBool isPalm, YUInt16 width, YUInt16 height, YUInt16 horzResolution,
                              YUInt16 vertResolution, YTemplateFlags flags, HYFingerRecord* pHRecord);
/* An independent copy; the source's sub-records are decoded first. */
YResult YFingerRecordClone(HYFingerRecord hRecord, HYFingerRecord* pHClonedRecord);
YResult YFingerRecordReadInfoDispose(YFingerRecordReadInfo* pReadInfo);

YResult YFingerRecordGetWidth(HYFingerRecord hRecord, YUInt16* pValue);
YResult YFingerRecordGetHeight(HYFingerRecord hRecord, YUInt16* pValue);
YResult YFingerRecordGetHorzResolution(HYFingerRecord hRecord, YUInt16* pValue);
YResult YFingerRecordGetVertResolution(HYFingerRecord hRecord, YUInt16* pValue);
/* The setters below refuse a value outside the record's kind with -12. */
YResult YFingerRecordGetPosition(HYFingerRecord hRecord, YInt32* pValue);
YResult YFingerRecordSetPosition(HYFingerRecord hRecord, YInt32 value);
YResult YFingerRecordGetImpressionType(HYFingerRecord hRecord, YInt32* pValue);
YResult YFingerRecordSetImpressionType(HYFingerRecord hRecord, YInt32 value);
YResult YFingerRecordGetPatternClass(HYFingerRecord hRecord, YInt32* pValue);
YResult YFingerRecordSetPatternClass(HYFingerRecord hRecord, YInt32 value);
YResult YFingerRecordGetQuality(HYFingerRecord hRecord, YByte* pValue);
YResult YFingerRecordSetQuality(HYFingerRecord hRecord, YByte value);
YResult YFingerRecordGetG(HYFingerRecord hRecord, YByte* pValue);
YResult YFingerRecordSetG(HYFingerRecord hRecord, YByte value);
YResult YFingerRecordGetCbeffProductType(HYFingerRecord hRecord, YUInt16* pValue);
YResult YFingerRecordSetCbeffProductType(HYFingerRecord hRecord, YUInt16 value);
YResult YFingerRecordGetRidgeCountsType(HYFingerRecord hRecord, YInt32* pValue);
/* One of the yfrct values, else -10. An ordinary record brings every sub-record's
 * lists to the new type at once; a ytfReusable record converts each on first use. */
YResult YFingerRecordSetRidgeCountsType(HYFingerRecord hRecord, YInt32 value);
YResult YFingerRecordGetMinutiaFormat(HYFingerRecord hRecord, YInt32* pValue);
/* 0-7, else -10. Each bit switched off clears that field in every minutia of every
 * sub-record. */
YResult YFingerRecordSetMinutiaFormat(HYFingerRecord hRecord, YInt32 value);

/* Saved records: version 1 (read only), version 2 (finger records; 2.3 written) and
 * version 3 (finger and palm records; 3.0 written); FingerRecordV2.h and
 * FingerRecordV3.h give the layouts.
 *
 * A new record (as YFingerRecordCreate with sizes 1 and flags) filled from the
 * buffer; on failure nothing is returned. The read flags: ytfSkipRidgeCounts,
 * ytfSkipSingularPoints, ytfSkipBlockOrientations, ytfSkipQualities,
 * ytfSkipCurvatures, ytfSkipGs, ytfFirstSubRecordOnly, and ytfNoCopy, which leaves
 * the minutiae of every sub-record in the buffer until the sub-record is first used:
 * the buffer must then stay unchanged and alive until then. pReadInfo (may be NULL)
 * receives the version, the size the record took and its header size. */
YResult YFingerRecordCreateFromMemory(const void* pBuffer, YSizeType bufferSize, YTemplateFlags flags,
                                      YFingerRecordReadInfo* pReadInfo, HYFingerRecord* pHRecord);
/* Refills a record created with ytfAllowRefill or ytfReusable (else -7, the record
 * unchanged); a failed read leaves it reset. A reusable record refilled with
 * ytfNoCopy allocates nothing once its lists have room. Leaves the error record as it
 * is on success. */
YResult YFingerRecordReadFromMemory(HYFingerRecord hRecord, const void* pBuffer, YSizeType bufferSize,
                                    YTemplateFlags flags, YFingerRecordReadInfo* pReadInfo);
/* The result of reading the buffer with flags 0. */
YResult YFingerRecordCheck(const void* pBuffer, YSizeType bufferSize);
/* Writes the record in the version of flags bits 28-31 (0: 2 for a finger record, 3
 * for a palm record); pBuffer NULL with bufferSize 0 gives the size only. The save
 * flags drop fields (ytfSkipQualities, ytfSkipCurvatures, ytfSkipGs), ridge counts,
 * singular points or (version 2) the grid. A palm record in version 2: -7; a record
 * whose version-2 size does not fit its 16-bit size field: -8; a record that is not
 * consistent, a value outside the saved ranges or a buffer too small: -10. */
YResult YFingerRecordSaveToMemory(HYFingerRecord hRecord, void* pBuffer, YSizeType bufferSize, YTemplateFlags flags,
                                  YSizeType* pSize);
YResult YFingerRecordGetSize(HYFingerRecord hRecord, YTemplateFlags flags, YSizeType* pSize);
/* The largest saved size of a record with these counts in all six sub-records; type
 * 132 counted at 16 neighbours a minutia, the grid (version 2 only) at one byte a
 * block. version 0: the kind's default. */
YResult YFingerRecordGetMaxSize(YInt32 version, YBool isPalm, YInt32 minutiaFormat, YInt32 minutiaCount,
                                YInt32 ridgeCountsType, YInt32 coreCount, YInt32 deltaCount, YInt32 doubleCoreCount,
                                YInt32 boWidth, YInt32 boHeight, YSizeType* pSize);

/* Single fields of a saved record of any version, without building a record; they
 * leave the error record as it is on success. Version 1 stores none of them but G:
 * width and height read 1, resolutions 500, position, impression type, pattern
 * class and CBEFF product type 0, quality 255. */
YResult YFingerRecordGetWidthMem(const void* pBuffer, YSizeType bufferSize, YUInt16* pValue);
YResult YFingerRecordGetHeightMem(const void* pBuffer, YSizeType bufferSize, YUInt16* pValue);
YResult YFingerRecordGetHorzResolutionMem(const void* pBuffer, YSizeType bufferSize, YUInt16* pValue);
YResult YFingerRecordGetVertResolutionMem(const void* pBuffer, YSizeType bufferSize, YUInt16* pValue);
YResult YFingerRecordGetPositionMem(const void* pBuffer, YSizeType bufferSize, YInt32* pValue);
YResult YFingerRecordGetImpressionTypeMem(const void* pBuffer, YSizeType bufferSize, YInt32* pValue);
YResult YFingerRecordGetPatternClassMem(const void* pBuffer, YSizeType bufferSize, YInt32* pValue);
YResult YFingerRecordGetQualityMem(const void* pBuffer, YSizeType bufferSize, YByte* pValue);
YResult YFingerRecordGetGMem(const void* pBuffer, YSizeType bufferSize, YByte* pValue);
YResult YFingerRecordGetCbeffProductTypeMem(const void* pBuffer, YSizeType bufferSize, YUInt16* pValue);

/* The size the record would take in the version-1 layout, which readers still accept
 * but no writer produces: the minutiae of the main sub-record within 2047 units of
 * the origin (the smallest x and y of the minutiae and singular points), 4 bytes each
 * and a fifth with curvatures, the singular points unless ytfSkipSingularPoints, the
 * coded grid unless ytfSkipBlockOrientations and one G byte per minutia; curvatures
 * and G values count only when the format (less ytfSkipCurvatures, ytfSkipGs) has them
 * and some minutia carries one. A grid above 128 blocks a side: -10. */
YResult YFingerRecordGetSizeV1(HYFingerRecord hRecord, YTemplateFlags flags, YSizeType* pSize);
/* The largest version-1 size of a record with these counts, the grid coded at one byte
 * a block. Format above 7: -10; minutiaCount above 255, a singular-point count above
 * 15, a grid side above 128 (or any of them negative): -12. */
YResult YFingerRecordGetMaxSizeV1(YInt32 minutiaFormat, YInt32 minutiaCount, YInt32 coreCount, YInt32 deltaCount,
                                  YInt32 doubleCoreCount, YInt32 boWidth, YInt32 boHeight, YSizeType* pSize);

/* The minutia functions of the main sub-record; see the sub-record twins. */
YResult YFingerRecordGetMinutiaCount(HYFingerRecord hRecord, YInt32* pValue);
YResult YFingerRecordGetMinutiaCapacity(HYFingerRecord hRecord, YInt32* pValue);
YResult YFingerRecordSetMinutiaCapacity(HYFingerRecord hRecord, YInt32 value);
YResult YFingerRecordGetMinutia(HYFingerRecord hRecord, YInt32 index, YFingerMinutia* pValue);
YResult YFingerRecordGetMinutiae(HYFingerRecord hRecord, YFingerMinutia* arValues);
YResult YFingerRecordSetMinutia(HYFingerRecord hRecord, YInt32 index, const YFingerMinutia* pValue);
YResult YFingerRecordAddMinutia(HYFingerRecord hRecord, const YFingerMinutia* pValue);
YResult YFingerRecordInsertMinutia(HYFingerRecord hRecord, YInt32 index, const YFingerMinutia* pValue);
YResult YFingerRecordRemoveMinutiaAt(HYFingerRecord hRecord, YInt32 index);
YResult YFingerRecordClearMinutiae(HYFingerRecord hRecord);
YResult YFingerRecordGetMinutiaNeighborCount(HYFingerRecord hRecord, YInt32 minutiaIndex, YInt32* pValue);
YResult YFingerRecordGetMinutiaNeighbor(HYFingerRecord hRecord, YInt32 minutiaIndex, YInt32 index,
                                        YFingerMinutiaNeighbor* pValue);
YResult YFingerRecordGetMinutiaNeighbors(HYFingerRecord hRecord, YInt32 minutiaIndex, YFingerMinutiaNeighbor* arValues);
YResult YFingerRecordSetMinutiaNeighbor(HYFingerRecord hRecord, YInt32 minutiaIndex, YInt32 index,
                                        const YFingerMinutiaNeighbor* pValue);

/* Over every present sub-record: the main one, then sub-records 2-6 in order,
 * stopping at the first failure. All six are decoded first. */
YResult YFingerRecordSortMinutiae(HYFingerRecord hRecord, YUInt32 order);
/* threshold above 100, maxCount below 0 or above the kind's minutia limit: -12. */
YResult YFingerRecordTruncateMinutiaeByQuality(HYFingerRecord hRecord, YByte threshold, YInt32 maxCount);
YResult YFingerRecordTruncateMinutiae(HYFingerRecord hRecord, YInt32 maxCount);

/* Singular points: the element's coordinates within the record's rule and every
 * angle in -1..255, else -10 (checked before the index); inserting past the kind's
 * limit -7. */
YResult YFingerRecordGetCoreCount(HYFingerRecord hRecord, YInt32* pValue);
YResult YFingerRecordGetCore(HYFingerRecord hRecord, YInt32 index, YFingerCore* pValue);
YResult YFingerRecordSetCore(HYFingerRecord hRecord, YInt32 index, const YFingerCore* pValue);
YResult YFingerRecordGetCores(HYFingerRecord hRecord, YFingerCore* arValues);
YResult YFingerRecordGetCoreCapacity(HYFingerRecord hRecord, YInt32* pValue);
YResult YFingerRecordSetCoreCapacity(HYFingerRecord hRecord, YInt32 value);
YResult YFingerRecordAddCore(HYFingerRecord hRecord, const YFingerCore* pValue);
YResult YFingerRecordInsertCore(HYFingerRecord hRecord, YInt32 index, const YFingerCore* pValue);
YResult YFingerRecordRemoveCoreAt(HYFingerRecord hRecord, YInt32 index);
YResult YFingerRecordClearCores(HYFingerRecord hRecord);

YResult YFingerRecordGetDeltaCount(HYFingerRecord hRecord, YInt32* pValue);
YResult YFingerRecordGetDelta(HYFingerRecord hRecord, YInt32 index, YFingerDelta* pValue);
YResult YFingerRecordSetDelta(HYFingerRecord hRecord, YInt32 index, const YFingerDelta* pValue);
YResult YFingerRecordGetDeltas(HYFingerRecord hRecord, YFingerDelta* arValues);
YResult YFingerRecordGetDeltaCapacity(HYFingerRecord hRecord, YInt32* pValue);
YResult YFingerRecordSetDeltaCapacity(HYFingerRecord hRecord, YInt32 value);
YResult YFingerRecordAddDelta(HYFingerRecord hRecord, const YFingerDelta* pValue);
YResult YFingerRecordInsertDelta(HYFingerRecord hRecord, YInt32 index, const YFingerDelta* pValue);
YResult YFingerRecordRemoveDeltaAt(HYFingerRecord hRecord, YInt32 index);
YResult YFingerRecordClearDeltas(HYFingerRecord hRecord);

YResult YFingerRecordGetDoubleCoreCount(HYFingerRecord hRecord, YInt32* pValue);
YResult YFingerRecordGetDoubleCore(HYFingerRecord hRecord, YInt32 index, YFingerDoubleCore* pValue);
YResult YFingerRecordSetDoubleCore(HYFingerRecord hRecord, YInt32 index, const YFingerDoubleCore* pValue);
YResult YFingerRecordGetDoubleCores(HYFingerRecord hRecord, YFingerDoubleCore* arValues);
YResult YFingerRecordGetDoubleCoreCapacity(HYFingerRecord hRecord, YInt32* pValue);
YResult YFingerRecordSetDoubleCoreCapacity(HYFingerRecord hRecord, YInt32 value);
YResult YFingerRecordAddDoubleCore(HYFingerRecord hRecord, const YFingerDoubleCore* pValue);
YResult YFingerRecordInsertDoubleCore(HYFingerRecord hRecord, YInt32 index, const YFingerDoubleCore* pValue);
/* An index outside the list gives -12 with the default message. */
YResult YFingerRecordRemoveDoubleCoreAt(HYFingerRecord hRecord, YInt32 index);
YResult YFingerRecordClearDoubleCores(HYFingerRecord hRecord);

Y_END_C_DECLS

#endif
