/* The face record matcher: compares two saved face records and yields a similarity
 * from 0 to 1 (0: no match).
 *
 * Work is an identification: a start loads the probe record, each next scores one
 * gallery record against it, an end releases it; verify runs the three. The record
 * similarity is the best bit agreement over the compared block pairs, as a fraction
 * of the block's bits, normalised between ScoreLow and ScoreHigh, corrected by the
 * numbers of blocks compared and cut at MatchingThreshold.
 *
 * Parameters (part 0): 10101 LimitProbeSubrecordCountTo, 10102
 * LimitGallerySubrecordCountTo (int32, default 2147483647); group 10200 Normalization
 * with 10201 Use (boolean, 1), 10202 ScoreLow (double, 0.4) and 10203 ScoreHigh
 * (double, 0.6), ScoreLow always strictly below ScoreHigh; 10000 MatchingThreshold
 * (double, 0.65); 10001 MatchingSpeed (int32, Low 0 or High 256: High stops after the
 * first block pair when it agrees on fewer than 9072 bits, Low does so only when more
 * than six blocks are compared). Parameters cannot change while identifying. */
#ifndef VIGILUX_MATCHERS_YFACEMATCHER_H
#define VIGILUX_MATCHERS_YFACEMATCHER_H

#include "core/YObject.h"

typedef HYObject HYFaceMatcher;

#define YFACEM_PARAMETER_LIMIT_PROBE_SUBRECORD_COUNT_TO 10101
#define YFACEM_PARAMETER_LIMIT_GALLERY_SUBRECORD_COUNT_TO 10102
#define YFACEM_PARAMETER_NORMALIZATION 10200
#define YFACEM_PARAMETER_NORMALIZATION_USE 10201
#define YFACEM_PARAMETER_NORMALIZATION_SCORE_LOW 10202
#define YFACEM_PARAMETER_NORMALIZATION_SCORE_HIGH 10203
#define YFACEM_PARAMETER_MATCHING_THRESHOLD 10000
#define YFACEM_PARAMETER_MATCHING_SPEED 10001

#define YFACEM_MATCHING_SPEED_LOW 0
#define YFACEM_MATCHING_SPEED_HIGH 256

Y_BEGIN_C_DECLS

HYType YFaceMatcherTypeDescriptor(void);

YResult YFaceMatcherCreate(HYFaceMatcher* pHMatcher);
YResult YFaceMatcherIdentifyStart(HYFaceMatcher hMatcher, const void* pTemplate, YInt32 templateSize);
YResult YFaceMatcherIdentifyNext(HYFaceMatcher hMatcher, const void* pTemplate, YInt32 templateSize,
                                 YDouble* pScore);
YResult YFaceMatcherIdentifyEnd(HYFaceMatcher hMatcher);
YResult YFaceMatcherVerify(HYFaceMatcher hMatcher, const void* pTemplate1, YInt32 templateSize1,
                           const void* pTemplate2, YInt32 templateSize2, YDouble* pScore);

Y_END_C_DECLS

#endif
