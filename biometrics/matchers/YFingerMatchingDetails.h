/* The details of one finger (or palm) record comparison: the record score and, per
 * sub-record pair compared, its score, the paired minutiae and how the gallery lies
 * against the probe.
 *
 * Slots follow the sub-records: main, inverted, not filtered, not filtered inverted,
 * light, light inverted. A slot that was not compared holds pairCount, score and
 * consistentPairCount -1. */
#ifndef VIGILUX_MATCHERS_YFINGERMATCHINGDETAILS_H
#define VIGILUX_MATCHERS_YFINGERMATCHINGDETAILS_H

#include "core/YTypes.h"

#define YFINGERMD_SUB_RECORD_COUNT 6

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

#endif
