/* The face template matcher: compares two saved face templates (a bare face record
 * counts as a template of one record) and yields a similarity from 0 to 1 (0: no
 * match): the best face record matcher similarity over every probe and gallery record
 * pair, 0 below MatchingThreshold.
 *
 * Work is an identification: a start loads the probe template (and, when asked, makes
 * the details record that every next of this identification may fill), each next
 * scores one gallery template, an end releases the probe; verify runs the three.
 *
 * Parameters: part 0 holds 100 MatchingThreshold (double, 0 to 1, default 0.625);
 * part 1, "Yfacem", is the face record matcher's parameter tree (YFaceMatcher.h),
 * which every probe record's matcher copies, except that its MatchingThreshold (10000)
 * is held at 0 and read-only. Parameters cannot change while identifying. */
#ifndef VIGILUX_MATCHERS_YFACESMATCHER_H
#define VIGILUX_MATCHERS_YFACESMATCHER_H

#include "biometrics/matchers/YfacesMatchingDetails.h"
#include "core/YObject.h"

typedef HYObject HYfacesMatcher;

#define YFACESM_PARAMETER_MATCHING_THRESHOLD 100
#define YFACESM_PART_YFACEM 1

Y_BEGIN_C_DECLS

HYType YfacesMatcherTypeDescriptor(void);

YResult YfacesMatcherCreate(HYfacesMatcher* phMatcher);
/* ppDetails may be NULL: no details for this identification. */
YResult YfacesMatcherIdentifyStart(HYfacesMatcher hMatcher, const void* pTemplate, YInt32 templateSize,
                                   YfacesMatchingDetails** ppDetails);
/* pDetails is NULL or the record that this identification's start made (-10 for any
 * other). */
YResult YfacesMatcherIdentifyNext(HYfacesMatcher hMatcher, const void* pTemplate, YInt32 templateSize,
                                  YfacesMatchingDetails* pDetails, YDouble* pScore);
YResult YfacesMatcherIdentifyEnd(HYfacesMatcher hMatcher);
YResult YfacesMatcherVerify(HYfacesMatcher hMatcher, const void* pTemplate1, YInt32 templateSize1,
                            const void* pTemplate2, YInt32 templateSize2, YfacesMatchingDetails** ppDetails,
                            YDouble* pScore);

Y_END_C_DECLS

#endif
