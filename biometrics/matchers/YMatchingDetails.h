/* The details of one comparison by the fusion matcher (YMatcher.h): the fused score
 * and the details of each modality's comparison, present for the modalities of the
 * probe when details were asked for. A record made by an identification start belongs
 * to the caller, who frees it with YMatchingDetailsFree; each next that receives it
 * overwrites it.
 *
 * Saved form (little-endian, version 3; versions 1 and 2 are read too): 0 version
 * byte | 1 int32 score (not negative) | then for fingers, faces, irises and palms in
 * turn a presence byte 0 or 1 and, when 1, that modality's saved details by its own
 * writer (YfingersMatchingDetails.h with the palm flag 0, YfacesMatchingDetails.h,
 * YirissMatchingDetails.h, YfingersMatchingDetails.h with the palm flag 1). A
 * version-1 record ends after the faces, a version-2 record after the irises; the
 * absent parts read as NULL. */
#ifndef VIGILUX_MATCHERS_YMATCHINGDETAILS_H
#define VIGILUX_MATCHERS_YMATCHINGDETAILS_H

#include "biometrics/matchers/YfacesMatchingDetails.h"
#include "biometrics/matchers/YfingersMatchingDetails.h"
#include "biometrics/matchers/YirissMatchingDetails.h"

typedef struct YMatchingDetails_ {
    YInt32 score;                       /* the fused score returned, after the threshold */
    YfingersMatchingDetails* fingers;   /* owned; palm flag 0; NULL when the probe had no fingers */
    YfacesMatchingDetails* faces;       /* owned; NULL when the probe had no faces */
    YirissMatchingDetails* irises;      /* owned; NULL when the probe had no irises */
    YfingersMatchingDetails* palms;     /* owned; palm flag 1; NULL when the probe had no palms */
} YMatchingDetails;

Y_BEGIN_C_DECLS

/* Frees the four sub-records and the record; NULL is allowed. */
void YMatchingDetailsFree(YMatchingDetails* pDetails);

/* The saved form. A negative score or a sub-record of the wrong palm kind is refused
 * with -10 when written; a field out of range is -13 when read, and a failed read
 * hands out nothing. */
YResult YMatchingDetailsWriteToStream(const YMatchingDetails* pDetails, HYStream hStream);
/* A new buffer of *pSize bytes, freed by the caller with YMemFree. */
YResult YMatchingDetailsSaveToMemory(const YMatchingDetails* pDetails, void** ppBuffer, YSizeType* pSize);
YResult YMatchingDetailsReadFromStream(HYStream hStream, YMatchingDetails** ppDetails);
YResult YMatchingDetailsCreateFromMemory(const void* pBuffer, YSizeType bufferSize, YMatchingDetails** ppDetails);

Y_END_C_DECLS

#endif
