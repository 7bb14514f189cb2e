/* What the surveillance engine's events tell their callbacks.
 *
 * The engine raises five kinds of events. Each registered callback runs on the engine
 * thread that raised the event, one callback at a time, and receives a short-lived
 * details object through which it reads the frame or the track the event concerns. The
 * details handle, and every image and template reached through it, belong to the engine
 * and are valid only while the callback runs: a callback that needs them later copies
 * them. Freeing them inside the callback does nothing. */
#ifndef VIGILUX_SURVEILLANCE_YSURVEILLANCEEVENTDETAILS_H
#define VIGILUX_SURVEILLANCE_YSURVEILLANCEEVENTDETAILS_H

#include "biometrics/extractors/face/YFaceDetection.h"
#include "biometrics/templates/YFaceTemplate.h"
#include "core/YDateTime.h"
#include "core/YObject.h"
#include "core/YTypes.h"
#include "images/YImage.h"

/* The engine, and the details object of one event. */
typedef HYObject HYSurveillance;
typedef HYObject HYSurveillanceEventDetails;

/* The kinds of events; kind 0 registers a callback for every kind. */
typedef enum YSurveillanceEventKind_ {
    ysekAll = 0,
    ysekFrameCaptured = 1,      /* every grabbed frame, before it is queued */
    ysekFacesDetected = 2,      /* a frame in which detection found at least one face */
    ysekSubjectAppeared = 3,    /* a face started a new track */
    ysekSubjectTracked = 4,     /* a face of a track was identified */
    ysekSubjectDisappeared = 5, /* a track ended (and every live track when the engine stops) */
    ysekMaxKind = 31            /* the highest kind a callback can be registered for */
} YSurveillanceEventKind;

/* One match of a face against the watch list: its score and the opaque id under which
 * the matching template was added. */
typedef struct YsedMatch_ {
    YInt32 Score;
    void* TemplateId;
} YsedMatch;

#ifdef __cplusplus
static_assert(sizeof(YsedMatch) == 16, "callers read matches as {int32, pointer} pairs");
#endif

/* An event callback; its result is not looked at. An exception it throws ends that
 * callback only. */
typedef YResult (*YSurveillanceEventCallback)(HYSurveillance hSurveillance, YInt32 kind,
                                              HYSurveillanceEventDetails hDetails, void* userData);

/* Called after the engine has started and after it has stopped. */
typedef void (*YSurveillanceIsRunningCallback)(HYSurveillance hSurveillance, void* userData);

Y_BEGIN_C_DECLS

HYType YSurveillanceEventDetailsGetType(void);

/* The getters. Each clears the error record on entry and checks, in this order: hDetails
 * NULL -11 "hDetails is NULL", hDetails of another type -10 "hDetails type is not the one
 * that is expected", the output pointer NULL -11 "pValue is NULL". A frame event (kinds 1
 * and 2) describes the frame; a track event (kinds 3 to 5) describes the track and its
 * latest face. A field the event does not have gives -10 "Event does not contain such
 * field."; a track without faces gives -10 "Not enough data to perform this operation"
 * for the latest face's fields. */
YResult YsedGetFrameIndex(HYSurveillanceEventDetails hDetails, YInt32* pValue);
YResult YsedGetTimeStamp(HYSurveillanceEventDetails hDetails, YDateTime* pValue);
/* The camera image and its 8-bit grayscale copy. For a track, those of the latest face
 * while the engine still holds its frame, else NULL (not an error). */
YResult YsedGetImage(HYSurveillanceEventDetails hDetails, HYImage* pValue);
YResult YsedGetGrayscaleImage(HYSurveillanceEventDetails hDetails, HYImage* pValue);
/* Frame events only: returns the number of faces detected (0 before detection) and,
 * when arFaces is not NULL, copies that many faces into it. */
YResult YsedGetFaces(HYSurveillanceEventDetails hDetails, YDetectedFace* arFaces);
/* Track events only. */
YResult YsedGetTrackIndex(HYSurveillanceEventDetails hDetails, YInt32* pValue);
YResult YsedGetDetectionDetails(HYSurveillanceEventDetails hDetails, YFaceDetectionDetails* pValue);
YResult YsedGetExtractionStatus(HYSurveillanceEventDetails hDetails, YInt32* pValue);
/* The latest face's template, NULL when none was extracted; the engine's. */
YResult YsedGetTemplate(HYSurveillanceEventDetails hDetails, HYFaceTemplate* pValue);
/* The track's best matches against the watch list, highest score first. An index below
 * 0 or at or past the count -10 "Best match index is out of range."; YsedGetBestMatches
 * copies all of them (room for the count) and returns 0. */
YResult YsedGetBestMatchCount(HYSurveillanceEventDetails hDetails, YInt32* pValue);
YResult YsedGetBestMatch(HYSurveillanceEventDetails hDetails, YInt32 index, YsedMatch* pValue);
YResult YsedGetBestMatches(HYSurveillanceEventDetails hDetails, YsedMatch* arMatches);
/* A new face template of the track's subject, the caller's: the track's templates
 * generalised with the enrollment settings and compressed to the enrollment template
 * size when that is smaller than the identification size. When the track's best match
 * scores above 50, only the faces whose own best match is the same template with a
 * score of 50 or more take part. No template to use: 0 with *pHTemplate NULL.
 * pHTemplate NULL -11 "pHTemplate is NULL"; an enrollment template size above the
 * identification size -7 "Subject template is available only when enrollment template
 * size <= identification template size"; a frame event -7 "Event does not contain such
 * field". */
YResult YsedGetSubjectTemplate(HYSurveillanceEventDetails hDetails, HYFaceTemplate* pHTemplate);

Y_END_C_DECLS

#endif
