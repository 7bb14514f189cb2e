/* What the surveillance engine's events tell their callbacks. */
#ifndef VIGILUX_SURVEILLANCE_YSURVEILLANCEEVENTDETAILS_H
#define VIGILUX_SURVEILLANCE_YSURVEILLANCEEVENTDETAILS_H

#include "core/YTypes.h"

/* One match of a face against the watch list: its score and the opaque id under which
 * the matching template was added. */
typedef struct YsedMatch_ {
    YInt32 Score;
    void* TemplateId;
} YsedMatch;

#ifdef __cplusplus
static_assert(sizeof(YsedMatch) == 16, "callers read matches as {int32, pointer} pairs");
#endif

#endif
