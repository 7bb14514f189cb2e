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

#include "core/YTypes.h"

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

Y_END_C_DECLS

#endif
