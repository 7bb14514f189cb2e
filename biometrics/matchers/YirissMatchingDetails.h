/* The details of one iris template comparison: the template score and, per probe
 * record, its best record score over the gallery records, where it was found and, when
 * asked for, that record comparison's own details. A record made by an identification
 * start belongs to the caller, who frees it with YirissMatchingDetailsFree; each next
 * that receives it overwrites it.
 *
 * Saved form (little-endian, version 1): 0 version byte 1 | 1 int32 score (not
 * negative) | 5 byte itemCount | 6 the items: int32 score (not negative), int16
 * galleryRecordIndex (-1 to 255), byte has-details 0 or 1, then when 1 the saved iris
 * record details (YIrisMatchingDetails.h). */
#ifndef VIGILUX_MATCHERS_YIRISSMATCHINGDETAILS_H
#define VIGILUX_MATCHERS_YIRISSMATCHINGDETAILS_H

#include "biometrics/matchers/YIrisMatchingDetails.h"

typedef struct YirissMatchingDetailsItem_ {
    YInt32 score;              /* best record score of this probe record; 0 when none scored above 0 */
    YInt32 galleryRecordIndex; /* the gallery record that gave it; -1 when none */
    YIrisMatchingDetails* details; /* owned: that comparison's details; NULL without details */
} YirissMatchingDetailsItem;

typedef struct YirissMatchingDetails_ {
    YInt32 score;     /* the template score, after the threshold */
    YInt32 itemCount; /* the probe record count, 0 to 255 */
    YirissMatchingDetailsItem* items; /* owned; one per probe record, in probe order */
} YirissMatchingDetails;

Y_BEGIN_C_DECLS

/* Frees the items' details, the items and the record; NULL is allowed. */
void YirissMatchingDetailsFree(YirissMatchingDetails* pDetails);

/* The saved form. A field out of its range is refused with -10 when written and -13
 * when read; a failed read hands out nothing. */
YResult YirissMatchingDetailsWriteToStream(const YirissMatchingDetails* pDetails, HYStream hStream);
/* A new buffer of *pSize bytes, freed by the caller with YMemFree. */
YResult YirissMatchingDetailsSaveToMemory(const YirissMatchingDetails* pDetails, void** ppBuffer, YSizeType* pSize);
YResult YirissMatchingDetailsReadFromStream(HYStream hStream, YirissMatchingDetails** ppDetails);
YResult YirissMatchingDetailsCreateFromMemory(const void* pBuffer, YSizeType bufferSize,
                                              YirissMatchingDetails** ppDetails);

Y_END_C_DECLS

#endif
