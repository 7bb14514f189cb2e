/* The iris record matcher: compares two saved iris records and yields an integer
 * score (0: no match, higher: more similar).
 *
 * An iris record carries two binary iris codes laid out as rings by angle: image 0,
 * the fine code, and image 1, the coarse code. The matcher finds the rotation of the
 * eye between the records with a coarse search over the coarse code, refines it
 * sector by sector over the fine code, and maps the resulting agreement measure to the
 * score with a power law. Records that are not both two-code records score 0.
 *
 * Work is an identification: a start loads the probe record and builds its rotated
 * copies once, each next scores one gallery record against it, an end releases it;
 * verify runs the three.
 *
 * Parameters: group 10200 Normalization with 10201 Use (boolean, 1: the score is the
 * estimate itself; 0: 2.5 x estimate + 550); 10000 MatchingThreshold (int32, 0 and
 * more, default 48: lower scores become 0); 10300 MatchWithOculara20Records (boolean,
 * 0: records of the older features version, high byte 0, are not compared with newer
 * ones); 10001 MatchingSpeed (Low 0, Medium 128, High 256); 10002 MaximalRotation
 * (byte, default 10: the rotation searched, in coarse steps either way, is half of it;
 * values below 2 become 2, 128 becomes 127 and above 128 are refused; it reads back
 * even). Parameters cannot change while identifying. */
#ifndef VIGILUX_MATCHERS_YIRISMATCHER_H
#define VIGILUX_MATCHERS_YIRISMATCHER_H

#include "biometrics/matchers/YIrisMatchingDetails.h"
#include "core/YObject.h"

typedef HYObject HYIrisMatcher;

#define YIRISM_PARAMETER_NORMALIZATION 10200
#define YIRISM_PARAMETER_NORMALIZATION_USE 10201
#define YIRISM_PARAMETER_MATCHING_THRESHOLD 10000
#define YIRISM_PARAMETER_MATCH_WITH_OCULARA20_RECORDS 10300
#define YIRISM_PARAMETER_MATCHING_SPEED 10001
#define YIRISM_PARAMETER_MAXIMAL_ROTATION 10002

#define YIRISM_MATCHING_SPEED_LOW 0
#define YIRISM_MATCHING_SPEED_MEDIUM 128
#define YIRISM_MATCHING_SPEED_HIGH 256

Y_BEGIN_C_DECLS

HYType YIrisMatcherTypeDescriptor(void);

YResult YIrisMatcherCreate(HYIrisMatcher* phMatcher);
/* ppDetails may be NULL; otherwise it receives a new details record (score 0) that
 * the caller frees with YIrisMatchingDetailsFree. */
YResult YIrisMatcherIdentifyStart(HYIrisMatcher hMatcher, const void* pRecord, YInt32 recordSize,
                                  YIrisMatchingDetails** ppDetails);
/* pDetails may be NULL; otherwise it receives the comparison's details. */
YResult YIrisMatcherIdentifyNext(HYIrisMatcher hMatcher, const void* pRecord, YInt32 recordSize,
                                 YIrisMatchingDetails* pDetails, YInt32* pScore);
YResult YIrisMatcherIdentifyEnd(HYIrisMatcher hMatcher);
YResult YIrisMatcherVerify(HYIrisMatcher hMatcher, const void* pRecord1, YInt32 recordSize1, const void* pRecord2,
                           YInt32 recordSize2, YIrisMatchingDetails** ppDetails, YInt32* pScore);

Y_END_C_DECLS

#endif
