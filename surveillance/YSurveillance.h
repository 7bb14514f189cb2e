/* The surveillance engine: one object that owns the pipeline from a camera to the
 * events, an event dispatcher and a watch list of enrolled face templates.
 *
 * Every function returns a YResult, clears the calling thread's error record on entry
 * (the exceptions are named) and checks its handle first: NULL -11 "hSurveillance is
 * NULL", another type -10 "hSurveillance type is not the one that is expected". */
#ifndef VIGILUX_SURVEILLANCE_YSURVEILLANCE_H
#define VIGILUX_SURVEILLANCE_YSURVEILLANCE_H

#include "core/YCore.h"
#include "core/YObject.h"
#include "core/YParameters.h"
#include "devices/CameraModule.h"
#include "surveillance/YSurveillanceEventDetails.h"

/* Parameters (numbers for Y_PARAMETER_ID). MaxThreadCount reads the sum of the
 * detection, extraction and identification thread counts; setting it rebuilds the
 * stages with the smallest multiple of 3 not below it, shared equally (1 each up to 3),
 * and clears the source. */
#define YSURV_PARAMETER_MAX_THREAD_COUNT 10001
#define YSURV_PARAMETER_CAPTURING 9900
#define YSURV_PARAMETER_CAPTURING_THREAD_COUNT 9901
#define YSURV_PARAMETER_DETECTION 10100
#define YSURV_PARAMETER_DETECTION_THREAD_COUNT 10101
#define YSURV_PARAMETER_MIN_IOD 10102
#define YSURV_PARAMETER_MAX_IOD 10103
#define YSURV_PARAMETER_FACE_CONFIDENCE_THRESHOLD 10104
#define YSURV_PARAMETER_MAX_ROLL_ANGLE_DEVIATION 10105
#define YSURV_PARAMETER_EXTRACTION 10200
#define YSURV_PARAMETER_EXTRACTION_THREAD_COUNT 10201
#define YSURV_PARAMETER_FACE_QUALITY_THRESHOLD 10202
#define YSURV_PARAMETER_MAX_RECORDS_PER_TEMPLATE 10203
#define YSURV_PARAMETER_ENROLLMENT_TEMPLATE_SIZE 10204
#define YSURV_PARAMETER_IDENTIFICATION_TEMPLATE_SIZE 10205
#define YSURV_PARAMETER_IDENTIFICATION 10300
#define YSURV_PARAMETER_IDENTIFICATION_THREAD_COUNT 10301
#define YSURV_PARAMETER_MATCHING_THRESHOLD 10302
#define YSURV_PARAMETER_MAX_BEST_MATCH_COUNT 10303
#define YSURV_PARAMETER_TRACKING 10400
#define YSURV_PARAMETER_TRACKING_THREAD_COUNT 10401
#define YSURV_PARAMETER_MAX_TEMPLATE_COUNT 10402

Y_BEGIN_C_DECLS

HYType YSurveillanceGetType(void);

/* Creates a stopped engine with the default parameters, an empty watch list and no
 * source; it holds a reference on the camera manager until it is freed (YObjectFree).
 * NULL pHSurveillance -11 "pHSurveillance is NULL"; on failure *pHSurveillance is NULL. */
YResult YSurveillanceCreate(HYSurveillance* pHSurveillance);

/* Starts the engine: gives every stage its settings and starts the capture of the
 * source camera and the worker threads, then calls the running-state callbacks. Started
 * already -7 "Surveillance is already started" (the run goes on). No source -7 "Set at
 * least one source to start surveillance"; that or any other failure (the camera does
 * not start, an extractor refuses a setting) stops whatever started, calls the
 * running-state callbacks once and returns the first failure, which the error record
 * describes. Frame indexes start from 1 at every start. */
YResult YSurveillanceStart(HYSurveillance hSurveillance);

/* Stops a started engine: the capture and every worker thread (each live track ends with
 * kind 5), then calls the running-state callbacks; a stopped engine stays as it is.
 * Always 0 after the handle check; keeps the caller's error record. The engine also
 * stops itself when the camera's stream ends or ten grabs in a row fail; the
 * running-state callbacks then run on a thread of the engine's own. Must not be called
 * from an event callback. */
YResult YSurveillanceStop(HYSurveillance hSurveillance);

/* Whether the engine is started. NULL pValue -11 "pValue is NULL". */
YResult YSurveillanceIsRunning(HYSurveillance hSurveillance, YBool* pValue);

/* The source: one camera, which the engine neither owns nor references (the caller
 * removes it before freeing it). Changing MaxThreadCount clears it. Index other than 0
 * -12 "index is out of range"; NULL hCamera, pHCamera, pCount -11. Add while a camera is
 * set -7 "Cannot add more than one source. Remove previously added source"; remove while
 * started -7 "Cannot remove source while surveillance is started and not stoped";
 * removing when none is set succeeds. */
YResult YSurveillanceGetSourceCount(HYSurveillance hSurveillance, YInt32* pCount);
YResult YSurveillanceAddSource(HYSurveillance hSurveillance, HCamera hCamera);
YResult YSurveillanceRemoveSource(HYSurveillance hSurveillance, YInt32 index);
YResult YSurveillanceGetSource(HYSurveillance hSurveillance, YInt32 index, HCamera* pHCamera);
YResult YSurveillanceRemoveAllSources(HYSurveillance hSurveillance);

/* Event callbacks for one kind (1 to 31) or every kind (0 or below), and running-state
 * callbacks, called after every start and stop. The two removals keep the error record
 * of the caller (they set it only on a bad handle); removing an event callback that is
 * not registered is no error, removing a running-state callback that is not -7. */
YResult YSurveillanceAddEventCallback(HYSurveillance hSurveillance, YSurveillanceEventCallback callback, YInt32 kind,
                                      void* userData);
YResult YSurveillanceRemoveEventCallback(HYSurveillance hSurveillance, YSurveillanceEventCallback callback,
                                         YInt32 kind, void* userData);
YResult YSurveillanceAddIsRunningCallback(HYSurveillance hSurveillance, YSurveillanceIsRunningCallback callback,
                                          void* userData);
YResult YSurveillanceRemoveIsRunningCallback(HYSurveillance hSurveillance, YSurveillanceIsRunningCallback callback,
                                             void* userData);

/* The watch list. Template bytes are copied as they are (a template the matcher cannot
 * read scores 0). Add: size below 0 -12 "size is less than zero"; NULL bytes with a
 * positive size -11 "pTemplate is NULL"; NULL templateId -11 "templateId cannot be
 * NULL"; an id already listed -7 "Template with the specified templateId already
 * exists". Remove: a NULL or unknown id -10 with no message of its own. GetTemplateIds
 * returns the count and, with arTemplateIds (room for the count), the ids in the order
 * they were added. Each waits for a running identification. */
YResult YSurveillanceAddTemplate(HYSurveillance hSurveillance, const void* pTemplate, YInt32 size, void* templateId);
YResult YSurveillanceRemoveTemplate(HYSurveillance hSurveillance, void* templateId);
YResult YSurveillanceRemoveAllTemplates(HYSurveillance hSurveillance);
YResult YSurveillanceGetTemplateIds(HYSurveillance hSurveillance, void** arTemplateIds);

/* The library's information record; the narrow form holds its texts in UTF-8. */
YResult YSurveillanceGetInfo(YLibraryInfoW* pInfo);
YResult YSurveillanceGetInfoA(YLibraryInfoA* pInfo);

Y_END_C_DECLS

#endif
