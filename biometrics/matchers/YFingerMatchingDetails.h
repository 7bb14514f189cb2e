/* The details of one finger (or palm) record comparison: the record score and, per
 * sub-record pair compared, its score, the paired minutiae and how the gallery lies
 * against the probe.
 *
 * Slots follow the sub-records: main, inverted, not filtered, not filtered inverted,
 * light, light inverted. A slot that was not compared holds pairCount, score and
 * consistentPairCount -1. */
#ifndef VIGILUX_MATCHERS_YFINGERMATCHINGDETAILS_H
#define VIGILUX_MATCHERS_YFINGERMATCHINGDETAILS_H

#include "core/YStream.h"

#define YFINGERMD_SUB_RECORD_COUNT 6

/* The limits of a finger and of a palm record comparison: pairs per slot and the
 * largest coordinate. */
#define YFINGERMD_MAX_FINGER_PAIRS 255
#define YFINGERMD_MAX_PALM_PAIRS 65535
#define YFINGERMD_MAX_FINGER_COORDINATE 2047
#define YFINGERMD_MAX_PALM_COORDINATE 16383

/* One paired minutia: indexes into the probe's and the gallery's minutia lists. */
typedef struct YFingerMinutiaPair_ {
    YInt32 probeIndex;
    YInt32 galleryIndex;
} YFingerMinutiaPair;

typedef struct YFingerSubRecordMatchingDetails_ {
    YInt32 centerX; /* mean place of the paired gallery minutiae, rounded */
    YInt32 centerY;
    YByte rotation; /* from gallery to probe, 256ths of a turn */
    YInt32 translationX; /* mean offset left between the paired minutiae after the rotation */
    YInt32 translationY;
    YInt32 pairCount;    /* -1: not compared */
    YInt32 pairCapacity; /* room of pairs; -1: no array */
    YFingerMinutiaPair* pairs;
    YInt32 score;               /* -1: not compared */
    YInt32 consistentPairCount; /* -1: not compared */
} YFingerSubRecordMatchingDetails;

typedef struct YFingerMatchingDetails_ {
    YBool isPalm;
    YInt32 score;
    YFingerSubRecordMatchingDetails subRecords[YFINGERMD_SUB_RECORD_COUNT];
} YFingerMatchingDetails;

Y_BEGIN_C_DECLS

/* A cleared record whose slot k has room for pPairCapacities[k] pairs (-1: no array);
 * a capacity outside -1 to the kind's pair limit: -12. Freed with
 * YFingerMatchingDetailsFree. */
YResult YFingerMatchingDetailsCreate(YBool isPalm, const YInt32 pPairCapacities[YFINGERMD_SUB_RECORD_COUNT],
                                     YFingerMatchingDetails** ppDetails);
/* Score 0; every slot uncompared (pairCount, score and consistentPairCount -1) with
 * centre, rotation and translation 0. The pair arrays stay. */
YResult YFingerMatchingDetailsClear(YFingerMatchingDetails* pDetails);
/* Copies every field and the pairs into the destination's own arrays; a slot whose
 * pairs do not fit in the destination's room: -12, with the destination partly
 * written. */
YResult YFingerMatchingDetailsCopy(YFingerMatchingDetails* pDstDetails, const YFingerMatchingDetails* pSrcDetails);
void YFingerMatchingDetailsFree(YFingerMatchingDetails* pDetails);

/* The saved form, version 3 (versions 1 and 2 are read too). A field outside its
 * range is refused with -10 when written and -13 when read; a failed read hands out
 * nothing. */
YResult YFingerMatchingDetailsWriteToStream(const YFingerMatchingDetails* pDetails, HYStream hStream);
/* A new buffer of *pSize bytes, freed by the caller with YMemFree. */
YResult YFingerMatchingDetailsSaveToMemory(const YFingerMatchingDetails* pDetails, void** ppBuffer, YSizeType* pSize);
YResult YFingerMatchingDetailsReadFromStream(HYStream hStream, YFingerMatchingDetails** ppDetails);
YResult YFingerMatchingDetailsCreateFromMemory(const void* pBuffer, YSizeType bufferSize,
                                               YFingerMatchingDetails** ppDetails);

Y_END_C_DECLS

#endif
