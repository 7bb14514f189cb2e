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

Y_END_C_DECLS

#endif
