/* The details of one face template comparison: the template similarity and, per
 * probe record, its best similarity over the gallery records and where it was found.
 * A record made by an identification start belongs to the caller, who frees it with
 * YfacesMatchingDetailsFree; each next that receives it overwrites it.
 *
 * Saved form (little-endian, version 1): 0 version byte 1 | 1 double score (0 to 1) |
 * 9 int16 probeRecordIndex (-1 to 255) | 11 byte itemCount | 12 the items, 10 bytes
 * each: double score (0 to 1), int16 galleryRecordIndex (-1 to 255). */
#ifndef VIGILUX_MATCHERS_YFACESMATCHINGDETAILS_H
#define VIGILUX_MATCHERS_YFACESMATCHINGDETAILS_H

#include "core/YStream.h"

typedef struct YfacesMatchingDetailsItem_ {
    YDouble score;             /* best similarity of this probe record, before the template threshold */
    YInt32 galleryRecordIndex; /* the gallery record that gave it; -1 when none scored above 0 */
} YfacesMatchingDetailsItem;

typedef struct YfacesMatchingDetails_ {
    YDouble score;           /* the template similarity returned, after the threshold */
    YInt32 probeRecordIndex; /* the probe record that gave it; -1 when the score is 0 */
    YInt32 itemCount;        /* the probe record count, 0 to 255 */
    YfacesMatchingDetailsItem* items; /* owned; one per probe record, in probe order */
} YfacesMatchingDetails;

Y_BEGIN_C_DECLS

void YfacesMatchingDetailsFree(YfacesMatchingDetails* pDetails);

/* The saved form. A field out of its range is refused with -10 when written and -13
 * when read; a failed read hands out nothing. */
YResult YfacesMatchingDetailsWriteToStream(const YfacesMatchingDetails* pDetails, HYStream hStream);
/* A new buffer of *pSize bytes, freed by the caller with YMemFree. */
YResult YfacesMatchingDetailsSaveToMemory(const YfacesMatchingDetails* pDetails, void** ppBuffer, YSizeType* pSize);
YResult YfacesMatchingDetailsReadFromStream(HYStream hStream, YfacesMatchingDetails** ppDetails);
YResult YfacesMatchingDetailsCreateFromMemory(const void* pBuffer, YSizeType bufferSize,
                                              YfacesMatchingDetails** ppDetails);

Y_END_C_DECLS

#endif
