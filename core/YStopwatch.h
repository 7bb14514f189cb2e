/* The stopwatch object, which measures elapsed time on the high-resolution counter,
 * and the counter itself. */
#ifndef VIGILUX_CORE_YSTOPWATCH_H
#define VIGILUX_CORE_YSTOPWATCH_H

#include "core/YObject.h"
#include "core/YTimeSpan.h"
#include "core/YTypes.h"

typedef HYObject HYStopwatch;

Y_BEGIN_C_DECLS

HYType YStopwatchTypeDescriptor(void);

/* Run by the core's start-up: reads the counter frequency. */
void YStopwatchInitialize(void);
YBool YStopwatchIsHighResolution(void);
/* Counts per second of the time stamps. */
YInt64 YStopwatchGetFrequency(void);
YResult YStopwatchGetTimestamp(YInt64* pValue);

YResult YStopwatchCreate(HYStopwatch* pHStopwatch);
YResult YStopwatchStartNew(HYStopwatch* pHStopwatch);
YResult YStopwatchReset(HYStopwatch hStopwatch);
YResult YStopwatchStart(HYStopwatch hStopwatch);
YResult YStopwatchStop(HYStopwatch hStopwatch);
/* Elapsed time in counter counts, in ticks of 100 ns and in whole milliseconds. */
YResult YStopwatchGetElapsedTicks(HYStopwatch hStopwatch, YInt64* pValue);
YResult YStopwatchGetElapsed(HYStopwatch hStopwatch, YTimeSpan* pValue);
YResult YStopwatchGetElapsedMilliseconds(HYStopwatch hStopwatch, YInt64* pValue);
YResult YStopwatchIsRunning(HYStopwatch hStopwatch, YBool* pValue);

Y_END_C_DECLS

#endif
