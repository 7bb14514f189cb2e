/* Time spans: signed durations counted in ticks of 100 nanoseconds. */
#ifndef VIGILUX_CORE_YTIMESPAN_H
#define VIGILUX_CORE_YTIMESPAN_H

#include "core/YTypes.h"

/* A duration in ticks of 100 ns; negative values are durations backwards. */
typedef YInt64 YTimeSpan;

Y_BEGIN_C_DECLS

YResult YTimeSpanCreate(YInt32 days, YInt32 hours, YInt32 minutes, YInt32 seconds, YInt32 milliseconds,
                        YTimeSpan* pTimeSpan);
YBool YTimeSpanIsValid(YInt32 days, YInt32 hours, YInt32 minutes, YInt32 seconds, YInt32 milliseconds);

/* From a count of units, rounded to whole milliseconds (halves away from zero). */
YResult YTimeSpanFromDays(YDouble value, YTimeSpan* pTimeSpan);
YResult YTimeSpanFromHours(YDouble value, YTimeSpan* pTimeSpan);
YResult YTimeSpanFromMinutes(YDouble value, YTimeSpan* pTimeSpan);
YResult YTimeSpanFromSeconds(YDouble value, YTimeSpan* pTimeSpan);
YResult YTimeSpanFromMilliseconds(YDouble value, YTimeSpan* pTimeSpan);

/* Parts of a span; each part of a negative span is zero or negative. Any of the
 * out-arguments may be NULL. */
void YTimeSpanGetParts(YTimeSpan timeSpan, YInt32* pDays, YInt32* pHours, YInt32* pMinutes, YInt32* pSeconds,
                       YInt32* pMilliseconds);
YInt32 YTimeSpanGetDays(YTimeSpan timeSpan);
YInt32 YTimeSpanGetHours(YTimeSpan timeSpan);
YInt32 YTimeSpanGetMinutes(YTimeSpan timeSpan);
YInt32 YTimeSpanGetSeconds(YTimeSpan timeSpan);
YInt32 YTimeSpanGetMilliseconds(YTimeSpan timeSpan);

/* The whole span in one unit. */
YDouble YTimeSpanGetTotalDays(YTimeSpan timeSpan);
YDouble YTimeSpanGetTotalHours(YTimeSpan timeSpan);
YDouble YTimeSpanGetTotalMinutes(YTimeSpan timeSpan);
YDouble YTimeSpanGetTotalSeconds(YTimeSpan timeSpan);
YDouble YTimeSpanGetTotalMilliseconds(YTimeSpan timeSpan);

Y_END_C_DECLS

#endif
