/* The details of one iris record comparison: its score.
 *
 * Saved form (little-endian, version 1): 0 version byte 1 | 1 int32 score (not
 * negative); 5 bytes in all. */
#ifndef VIGILUX_MATCHERS_YIRISMATCHINGDETAILS_H
#define VIGILUX_MATCHERS_YIRISMATCHINGDETAILS_H

#include "core/YStream.h"

typedef struct YIrisMatchingDetails_ {
    YInt32 score; /* the score returned, after the threshold */
} YIrisMatchingDetails;

Y_BEGIN_C_DECLS

/* A record with score 0, freed by the caller with YIrisMatchingDetailsFree. */
YResult YIrisMatchingDetailsCreate(YIrisMatchingDetails** ppDetails);
YResult YIrisMatchingDetailsClear(YIrisMatchingDetails* pDetails);
YResult YIrisMatchingDetailsCopy(YIrisMatchingDetails* pDstDetails, const YIrisMatchingDetails* pSrcDetails);
void YIrisMatchingDetailsFree(YIrisMatchingDetails* pDetails);

/* The saved form. A negative score is refused with -10 when written and -13 when read;
 * a failed read hands out nothing. */
YResult YIrisMatchingDetailsWriteToStream(const YIrisMatchingDetails* pDetails, HYStream hStream);
/* A new buffer of *pSize bytes, freed by the caller with YMemFree. */
YResult YIrisMatchingDetailsSaveToMemory(const YIrisMatchingDetails* pDetails, void** ppBuffer, YSizeType* pSize);
YResult YIrisMatchingDetailsReadFromStream(HYStream hStream, YIrisMatchingDetails** ppDetails);
YResult YIrisMatchingDetailsCreateFromMemory(const void* pBuffer, YSizeType bufferSize,
                                             YIrisMatchingDetails** ppDetails);

Y_END_C_DECLS

#endif
