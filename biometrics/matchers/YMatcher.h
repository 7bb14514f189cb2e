/* The fusion matcher: compares two saved multi-modal templates (the "YT" container of
 * YTemplate.h, or a bare template or record that counts as a container of its one
 * part) and yields one integer score (0: no match, higher: more similar).
 *
 * It owns a template matcher per modality: fingers (YfingersMatcher.h), faces
 * (YfacesMatcher.h), irises (YirissMatcher.h) and palms (a YfingersMatcher made for
 * palms). Each part of the probe goes to its matcher; each modality of a gallery
 * template is scored (0 when the gallery lacks the part), the face similarity mapped to
 * round(max(0, (s - FacesB) x FacesK)), and the modality scores summed and fused with a
 * weight W that depends on the probe's modalities and its finger record count k:
 * W x sum / (1000 x modalities) rounded half up. The sub-matchers' own thresholds are
 * held at 0, so that only this matcher's MatchingThreshold cuts the result.
 *
 * FusionType FuseAlways adds every modality; SelectByFaceThenFuse scores the face first
 * and gives 0 without comparing the rest when its similarity is below
 * FacesMatchingThreshold; SelectByIrisThenFuse does the same with the iris score and
 * IrisesMatchingThreshold. A probe with a palm part and another part is refused (-6).
 *
 * Work is an identification: a start loads the probe (and, when asked, makes the
 * details record that every next of this identification may fill), each next scores
 * one gallery template, an end releases the probe; verify runs the three.
 *
 * Parameters: part 0 holds 200 FusionType (int32: 0, 1, 2), 210
 * FacesMatchingThreshold (double, 0 to 1, default 0.6), 211 FacesB (double, 0 to 1,
 * default 0.55), 212 FacesK (int32, 0 and more, default 400), 220
 * IrisesMatchingThreshold (int32, 0 and more, default 12) and 100 MatchingThreshold
 * (int32, 0 and more, default 48). Parts 10-19, 20-29, 30-39 and 40-49 reach the
 * fingers, faces, irises and palms matchers' parts 0-9 ("Fingers", "Fingers+Yfingerm",
 * "Faces", "Faces+Yfacem", "Irises", "Irises+Yirism", "Palms", "Palms+Yfingerm"); each
 * sub-matcher's MatchingThreshold (100 of parts 10, 20, 30, 40) is read-only and held
 * at 0. Parameters cannot change while identifying. */
#ifndef VIGILUX_MATCHERS_YMATCHER_H
#define VIGILUX_MATCHERS_YMATCHER_H

#include "biometrics/matchers/YMatchingDetails.h"
#include "core/YObject.h"

typedef HYObject HYMatcher;

#define YM_PARAMETER_MATCHING_THRESHOLD 100
#define YM_PARAMETER_FUSION_TYPE 200
#define YM_PARAMETER_FACES_MATCHING_THRESHOLD 210
#define YM_PARAMETER_FACES_B 211
#define YM_PARAMETER_FACES_K 212
#define YM_PARAMETER_IRISES_MATCHING_THRESHOLD 220

#define YM_FUSION_TYPE_FUSE_ALWAYS 0
#define YM_FUSION_TYPE_SELECT_BY_FACE_THEN_FUSE 1
#define YM_FUSION_TYPE_SELECT_BY_IRIS_THEN_FUSE 2

#define YM_PART_FINGERS 10
#define YM_PART_FINGERS_YFINGERM 11
#define YM_PART_FACES 20
#define YM_PART_FACES_YFACEM 21
#define YM_PART_IRISES 30
#define YM_PART_IRISES_YIRISM 31
#define YM_PART_PALMS 40
#define YM_PART_PALMS_YFINGERM 41

Y_BEGIN_C_DECLS

HYType YMatcherTypeDescriptor(void);
HYType YMatcherGetType(void);

YResult YMatcherCreate(HYMatcher* phMatcher);
/* ppDetails may be NULL: no details for this identification. */
YResult YMatcherIdentifyStart(HYMatcher hMatcher, const void* pTemplate, YInt32 templateSize,
                              YMatchingDetails** ppDetails);
/* pDetails is NULL or the record that this identification's start made (-10 for any
 * other). */
YResult YMatcherIdentifyNext(HYMatcher hMatcher, const void* pTemplate, YInt32 templateSize,
                             YMatchingDetails* pDetails, YInt32* pScore);
YResult YMatcherIdentifyEnd(HYMatcher hMatcher);
YResult YMatcherVerify(HYMatcher hMatcher, const void* pTemplate1, YInt32 templateSize1, const void* pTemplate2,
                       YInt32 templateSize2, YMatchingDetails** ppDetails, YInt32* pScore);

Y_END_C_DECLS

#endif
