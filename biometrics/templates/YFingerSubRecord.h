/* A set of minutiae of a finger or palm record, with one neighbour list per minutia.
 *
 * A record holds six sub-records inside itself (YFingerRecord.h); they have no life of
 * their own and no function hands out their handles. The finger extractor and the
 * matchers reach them through the record's fields and call the functions below on
 * them; the record's own minutia functions act on its main sub-record through the
 * same functions. */
#ifndef VIGILUX_TEMPLATES_YFINGERSUBRECORD_H
#define VIGILUX_TEMPLATES_YFINGERSUBRECORD_H

#include "core/YList.h"
#include "core/YObject.h"

/* Minutia types. 3 is also a valid type. */
enum { yfmtUnknown = 0, yfmtEnd = 1, yfmtBifurcation = 2 };

/* Bits of a record's minutia format: which optional fields its minutiae carry. */
enum { yfmfQuality = 1, yfmfCurvature = 2, yfmfG = 4 };

/* Values a minutia takes for a field its record's format does not carry. */
#define YFINGERR_NO_MINUTIA_QUALITY 0
#define YFINGERR_NO_MINUTIA_CURVATURE 255
#define YFINGERR_NO_MINUTIA_G 255
#define YFINGERR_MAX_MINUTIA_QUALITY 100

/* Kinds of neighbour lists (a record's ridge-counts type). Bit value 4: the saved
 * lists carry indexes. */
enum {
    yfrctNone = 0,
    yfrctFourNeighbors = 1,
    yfrctEightNeighbors = 2,
    yfrctFourNeighborsWithIndexes = 5,
    yfrctEightNeighborsWithIndexes = 6,
    yfrctVariableNeighborsWithIndexes = 132
};

#define YFINGERR_MAX_MINUTIA_NEIGHBOR_COUNT 16

/* Angles are in 256ths of a full turn. */
typedef struct YFingerMinutia_ {
    YUInt16 x;
    YUInt16 y;
    YInt32 type;
    YByte angle;
    YByte quality;   /* 0-100; 0 when the record's format has no quality */
    YByte curvature; /* 255 when the format has none */
    YByte g;         /* 255 when the format has none */
} YFingerMinutia;

/* index is the neighbour's index in the same sub-record, -1 for none; ridgeCount 255
 * means unknown. In a ytfReusable record the index word inside a sub-record's lists
 * is packed: bits 0-15 the index, bits 16-23 the distance to the neighbour, bits
 * 24-31 the neighbour's angle minus the minutia's angle (an empty entry is -1). The
 * public getters hand out the plain index. */
typedef struct YFingerMinutiaNeighbor_ {
    YInt32 index;
    YByte ridgeCount;
} YFingerMinutiaNeighbor;

/* One minutia's neighbour list; entries at and after count hold index -1 and ridge
 * count 255. */
typedef struct YFingerMinutiaNeighbors_ {
    YInt32 count;
    YFingerMinutiaNeighbor entries[YFINGERR_MAX_MINUTIA_NEIGHBOR_COUNT];
} YFingerMinutiaNeighbors;

/* The sub-record instance. While decoded is 0 the minutiae still lie in the bytes
 * the record was read from (a read with ytfNoCopy); the stored fields say where. */
typedef struct YFingerSubRecord_ {
    YObject base; /* owner: the record */
    YBool decoded;
    YByte storedQualityByte;
    YUInt16 storedMinutiaCount;
    YUInt32 storedRidgeCountsSize;
    const YByte* storedMinutiae;    /* not owned */
    const YByte* storedRidgeCounts; /* not owned */
    YByte quality;                  /* 255: none */
    YList Minutiae;                 /* YFingerMinutia */
    YBool neighborsComplete;        /* the lists hold their final indexes */
    YInt32 neighborsType;           /* the ridge-counts type the lists follow now */
    YList MinutiaeNeighbors;        /* YFingerMinutiaNeighbors, one per minutia, same order */
} YFingerSubRecord;

typedef HYObject HYFingerSubRecord;

Y_BEGIN_C_DECLS

HYType YFingerSubRecordTypeDescriptor(void);

/* Decodes stored minutiae and brings the neighbour lists to the record's ridge-counts
 * type. The functions that read neighbours or change minutiae do it themselves. */
YResult YFingerSubRecordUpdate(HYFingerSubRecord hSubRecord);

/* Counts, capacities and minutiae report the decoded state; they do not decode. */
YResult YFingerSubRecordGetMinutiaCount(HYFingerSubRecord hSubRecord, YInt32* pValue);
YResult YFingerSubRecordGetMinutiaCapacity(HYFingerSubRecord hSubRecord, YInt32* pValue);
/* Sets the capacity of the minutia list and of the neighbour list (at least 16). */
YResult YFingerSubRecordSetMinutiaCapacity(HYFingerSubRecord hSubRecord, YInt32 value);
YResult YFingerSubRecordGetMinutia(HYFingerSubRecord hSubRecord, YInt32 index, YFingerMinutia* pValue);
/* arValues receives count minutiae. */
YResult YFingerSubRecordGetMinutiae(HYFingerSubRecord hSubRecord, YFingerMinutia* arValues);
/* The minutia is normalised by the record's minutia format (absent fields take their
 * absent values) and checked: coordinates within the record's rule, type 0-3,
 * quality at most 100 (-10). */
YResult YFingerSubRecordSetMinutia(HYFingerSubRecord hSubRecord, YInt32 index, const YFingerMinutia* pValue);
YResult YFingerSubRecordAddMinutia(HYFingerSubRecord hSubRecord, const YFingerMinutia* pValue);
/* -7 when the sub-record already holds 255 minutiae (finger) or 65535 (palm). */
YResult YFingerSubRecordInsertMinutia(HYFingerSubRecord hSubRecord, YInt32 index, const YFingerMinutia* pValue);
YResult YFingerSubRecordRemoveMinutiaAt(HYFingerSubRecord hSubRecord, YInt32 index);
YResult YFingerSubRecordClearMinutiae(HYFingerSubRecord hSubRecord);
YResult YFingerSubRecordGetMinutiaNeighborCount(HYFingerSubRecord hSubRecord, YInt32 minutiaIndex, YInt32* pValue);
YResult YFingerSubRecordGetMinutiaNeighbor(HYFingerSubRecord hSubRecord, YInt32 minutiaIndex, YInt32 index,
                                           YFingerMinutiaNeighbor* pValue);
/* arValues receives the list's count entries. */
YResult YFingerSubRecordGetMinutiaNeighbors(HYFingerSubRecord hSubRecord, YInt32 minutiaIndex,
                                            YFingerMinutiaNeighbor* arValues);
/* Replaces entry index of a minutia's list. The new index must be -1 or a minutia of
 * the sub-record (-10). Lists of kinds 1 and 2 take a new ridge count only: the index
 * must stay (-7). Kinds 5 and 6 take -1 only with ridge count 255, kind 132 never
 * (-10). A reusable record packs the new index with its distance and direction (-1
 * when the neighbour is 255 or more units away). */
YResult YFingerSubRecordSetMinutiaNeighbor(HYFingerSubRecord hSubRecord, YInt32 minutiaIndex, YInt32 index,
                                           const YFingerMinutiaNeighbor* pValue);
/* The geometric search of the minutiae's neighbours, as the extractor runs it before
 * it counts ridges: every list gets 8 entries for type 2 or 6, 4 for type 1 or 5 and
 * none for any other type, entry k holding the nearest minutia in the k-th sector of
 * the full turn counted from the minutia's angle (the first in index order on equal
 * distances, none closer than 255 units), or -1. Ridge counts already in the lists
 * stay with the neighbours found; empty entries get 255. */
YResult YFingerSubRecordComputeNeighbors(HYFingerSubRecord hSubRecord, YInt32 type);

/* Sorts the minutiae (with their neighbour lists) by one of twelve orders, equal keys
 * keeping their order. The low two bits say ascending (1) or descending (2):
 *   5 / 6                     x, then y
 *   9 / 10                    y, then x
 *   13 / 14                   angle
 *   17 / 18                   squared distance from the sub-record's centre, then angle
 *   0x01000001 / 0x01000002   quality
 *   0x80000001 / 0x80000002   type (always ascending), then angle
 * Any other order: -10. arOldIndexes, when not NULL, receives count entries: the
 * former index of the minutia now at each position. */
YResult YFingerSubRecordSortMinutiae(HYFingerSubRecord hSubRecord, YUInt32 order, YInt32* arOldIndexes);
/* When the sub-record holds more than maxCount minutiae, drops the lowest-quality
 * ones (ties: the lower index first) until maxCount remain, but none whose quality is
 * at least threshold. Nothing happens when the record's format has no quality. */
YResult YFingerSubRecordTruncateMinutiaeByQuality(HYFingerSubRecord hSubRecord, YByte threshold, YInt32 maxCount);
/* Keeps maxCount minutiae: drops, one at a time, the one farthest from the centre of
 * those still kept. */
YResult YFingerSubRecordTruncateMinutiae(HYFingerSubRecord hSubRecord, YInt32 maxCount);

Y_END_C_DECLS

#endif
