/* The iris template matcher: compares two saved iris templates ("YIT"; a bare iris
 * record counts as a template of one record) and yields an integer score (0: no
 * match, higher: more similar).
 *
 * Every probe record is compared with every gallery record of a compatible eye (the
 * same eye, or either eye unknown, position 0) by the iris record matcher
 * (YIrisMatcher.h); each probe record keeps its best score, and the best scores are
 * fused with a weight of 1000 for one probe record and 1550 for several. Every probe
 * record counts in the fusion, whether or not the gallery holds an iris of its eye.
 *
 * Work is an identification: a start loads the probe template (and, when asked, makes
 * the details record that every next of this identification may fill), each next
 * scores one gallery template, an end releases the probe; verify runs the three.
 *
 * Parameters: part 0 holds 100 MatchingThreshold (int32, 0 and more, default 48), 201
 * MinMatchedIrisCount (int32, 1 to 255, default 255) and 202
 * MinMatchedIrisCountThreshold (int32, 0 and more, default 24): from that many probe
 * records on, a fused score of the probe records so far below the threshold makes the
 * template score 0. Part 1, "Yirism", is the iris record matcher's parameter tree,
 * which every probe record's matcher copies, except that its MatchingThreshold (10000)
 * is held at 0 and read-only. Parameters cannot change while identifying. */
#ifndef VIGILUX_MATCHERS_YIRISSMATCHER_H
#define VIGILUX_MATCHERS_YIRISSMATCHER_H

#include "biometrics/matchers/YirissMatchingDetails.h"
#include "core/YObject.h"

typedef HYObject HYirissMatcher;

#define YIRISSM_PARAMETER_MATCHING_THRESHOLD 100
#define YIRISSM_PARAMETER_MIN_MATCHED_IRIS_COUNT 201
#define YIRISSM_PARAMETER_MIN_MATCHED_IRIS_COUNT_THRESHOLD 202
#define YIRISSM_PART_YIRISM 1

Y_BEGIN_C_DECLS

HYType YirissMatcherTypeDescriptor(void);

YResult YirissMatcherCreate(HYirissMatcher* phMatcher);
/* ppDetails may be NULL: no details for this identification. */
YResult YirissMatcherIdentifyStart(HYirissMatcher hMatcher, const void* pTemplate, YInt32 templateSize,
                                   YirissMatchingDetails** ppDetails);
/* pDetails is NULL or the record that this identification's start made (-10 for any
 * other). */
YResult YirissMatcherIdentifyNext(HYirissMatcher hMatcher, const void* pTemplate, YInt32 templateSize,
                                  YirissMatchingDetails* pDetails, YInt32* pScore);
YResult YirissMatcherIdentifyEnd(HYirissMatcher hMatcher);
YResult YirissMatcherVerify(HYirissMatcher hMatcher, const void* pTemplate1, YInt32 templateSize1,
                            const void* pTemplate2, YInt32 templateSize2, YirissMatchingDetails** ppDetails,
                            YInt32* pScore);

Y_END_C_DECLS

#endif
