/* The fingerprint scanner module contract: the one header of the device manager that
 * scanner modules include, in C or C++.
 *
 * A scanner module is a shared library "Scanmod" + name + ".so" in the folder "Scanmod"
 * beside the program; the scanner bridge loads it by absolute path and only from that
 * folder, and refuses a module file or folder that another user could write. It
 * resolves the eight exports below by name: every one but _SetDeviceStatusHWnd must be
 * present, or the module is unloaded unused. _Init runs once after loading (a negative
 * result unloads the module without _Terminate); _Terminate runs when the bridge
 * terminates, after every scanner object of every module is destroyed, in load order.
 * The host never calls _GetDeviceCount or _GetErrDescr.
 *
 * Results are HRESULT values: int32, negative on failure.
 *
 * Device ids are ScanBStr strings (platform/bstr.h). The host frees the ids that
 * _EnumDeviceIDs and the scanner's GetDeviceId hand out and the id of a posted
 * SCAN_MSG_DEVICE_STATUS; a module frees nothing that the host passes in.
 *
 * Notifications travel as messages posted to message targets (platform/msgtarget.h):
 * - A module with _SetDeviceStatusHWnd receives the device monitor's target and posts
 *   SCAN_MSG_DEVICE_STATUS to it when one of its devices arrives (wParam
 *   SCAN_DEVICE_ADDED) or leaves (SCAN_DEVICE_REMOVED), lParam a new ScanBStr id that
 *   the host frees once the post succeeded. Its devices are never reported by polling.
 *   It receives NULL when the monitor stops, and posts nothing to the old target once
 *   that call has returned. A negative result means the module cannot notify: the host
 *   polls it from then on. A module without the export is polled once a second.
 * - A scanner object delivers images, progress and status through a call window: a
 *   target of the class "kvxDummyWnd" that the module creates (through the operations
 *   that ScanMsgTargetSystem, found in the program with dlsym, returns) while the
 *   scanner bridge is initialised, with a ScanNotifier as its user data. Its procedure
 *   runs on the call window's thread and calls the notifier's subscribers (see
 *   ScanNotifier below). The module destroys the call window before the notifier.
 *
 * Every export and every slot catches all exceptions: none may leave the module.
 * Modules are compiled with hidden visibility and export exactly their entry points
 * (vigilux_scanner_module() in cmake/VigiluxTargets.cmake does both). */
#ifndef VIGILUX_DEVICES_SCANNERMODULE_H
#define VIGILUX_DEVICES_SCANNERMODULE_H

#include "platform/bstr.h"
#include "platform/msgtarget.h"

#include <pthread.h>
#include <stddef.h>
#include <stdint.h>

typedef int32_t ScanHResult;

#define SCAN_S_OK ((ScanHResult)0)
#define SCAN_E_UNEXPECTED ((ScanHResult)0x8000FFFF)  /* no module serves the device; an entry point is missing */
#define SCAN_E_HANDLE ((ScanHResult)0x80070006)      /* unknown scanner handle */
#define SCAN_E_INVALIDARG ((ScanHResult)0x80070057)  /* bad arguments of the id queries */
#define SCAN_E_EXPORT_MISSING ((ScanHResult)0x8004100D) /* a required export is missing */
#define SCAN_E_NO_DEVICE ((ScanHResult)0x80041004)   /* no device present */
#define SCAN_E_DEVICE_NOT_PRESENT ((ScanHResult)0x8004100C) /* the device id is not present */

/* Messages. */
#define SCAN_WM_USER 1024u
/* Call window: wParam's low and high 16 bits are the image's width and height in
 * pixels, lParam the address of its 8-bit grey pixels, rows of width bytes, which stay
 * the module's and valid until the notifier's image-delivered event is set. */
#define SCAN_MSG_IMAGE (SCAN_WM_USER + 100u)
/* Call window: wParam is the progress code. */
#define SCAN_MSG_PROGRESS (SCAN_WM_USER + 101u)
/* Device monitor: wParam SCAN_DEVICE_ADDED or SCAN_DEVICE_REMOVED, lParam the id. */
#define SCAN_MSG_DEVICE_STATUS (SCAN_WM_USER + 102u)
/* Call window: wParam is the status code. */
#define SCAN_MSG_STATUS (SCAN_WM_USER + 103u)

#define SCAN_DEVICE_ADDED 0
#define SCAN_DEVICE_REMOVED 1

/* The class names of the two kinds of target that the bridge registers. */
#define SCAN_MONITOR_CLASS "kvxDummyMonitorWnd"
#define SCAN_CALL_WINDOW_CLASS "kvxDummyWnd"

/* A subscriber's callbacks, each with the subscriber's parameter. */
typedef int32_t (*ScanImageProc)(void* parameter, int32_t width, int32_t height, intptr_t pixels);
typedef int32_t (*ScanCodeProc)(void* parameter, int32_t code);

/* A scanner object, made by a module's _CreateScannerImpl and used through its table. */
typedef struct ScannerImpl_ ScannerImpl;

typedef struct ScannerImplOps_ {
    /* Stops whatever the scanner runs and, with deleteFlag 1, frees it. */
    void (*Destroy)(ScannerImpl* self, int32_t deleteFlag);
    ScanHResult (*StartCapturingEx)(ScannerImpl* self, int32_t flag);
    ScanHResult (*StartCapturing)(ScannerImpl* self);
    ScanHResult (*StopCapturing)(ScannerImpl* self);
    /* A new ScanBStr copy of the device id, which the host frees. */
    ScanHResult (*GetDeviceId)(ScannerImpl* self, ScanBStr* pId);
    /* Opens the device; the host keeps id. */
    ScanHResult (*OpenDevice)(ScannerImpl* self, ScanBStr id);
    /* The host's subscriber: owner is the parameter of its callbacks. */
    ScanHResult (*SetCallbacks)(ScannerImpl* self, void* owner, ScanImageProc image, ScanCodeProc progress,
                                ScanCodeProc status);
    ScanHResult (*SetNotificationMode)(ScannerImpl* self, int32_t mode);
} ScannerImplOps;

struct ScannerImpl_ {
    const ScannerImplOps* Ops;
};

typedef struct ScanSubscriber_ {
    void* Parameter;
    ScanImageProc Image;
    ScanCodeProc Progress;
    ScanCodeProc Status;
} ScanSubscriber;

/* A call window's notification object, made and owned by the module. Every field after
 * Changed is read and written only under Lock; Changed is broadcast whenever one of the
 * two events (manual-reset flags) is set.
 *
 * The call window's procedure, for each image, progress or status message: sets Busy
 * while it dispatches (the previous value afterwards), and calls the subscribers
 * without holding Lock:
 * - image: every subscriber's Image, unless Cancelled, Finished, or a pending wait ran
 *   out (WaitPending with a WaitTimeout that the tick count since WaitStart has
 *   reached); then, dispatched or not, when WaitPending it sets Finished and clears
 *   WaitPending, and it sets ImageDelivered;
 * - progress and status: every subscriber's Progress (Status) with the code, unless
 *   Finished or a pending wait ran out. */
typedef struct ScanNotifier_ {
    pthread_mutex_t Lock;
    pthread_cond_t Changed;
    int32_t Finished;       /* event */
    int32_t ImageDelivered; /* event */
    int32_t WaitPending;
    int32_t Busy;
    int32_t Cancelled;
    uint32_t WaitStart;   /* tick count (platform/clock.h tickCount) at which the wait began */
    uint32_t WaitTimeout; /* milliseconds; 0: none */
    int32_t SubscriberCount;
    ScanSubscriber* Subscribers; /* the module's array */
} ScanNotifier;

/* The exports. */
typedef ScanHResult (*ScanmodInitProc)(void);
typedef ScanHResult (*ScanmodTerminateProc)(void);
/* Non-negative when the module serves the device. */
typedef ScanHResult (*ScanmodCheckIdProc)(ScanBStr id);
typedef ScanHResult (*ScanmodCreateScannerImplProc)(ScannerImpl** ppScanner);
typedef ScanHResult (*ScanmodGetDeviceCountProc)(int32_t* pCount);
/* Writes at most capacity new ids to ids and their number to *pCount (the capacity on
 * entry). */
typedef ScanHResult (*ScanmodEnumDeviceIdsProc)(int32_t capacity, ScanBStr* ids, int32_t* pCount);
typedef ScanHResult (*ScanmodSetDeviceStatusHWndProc)(ScanMsgTarget* target);
/* A new ScanBStr describing a result code. */
typedef ScanHResult (*ScanmodGetErrDescrProc)(ScanHResult code, ScanBStr* pDescription);

/* The layout binds both sides: any change here breaks every module built before it. */
#ifdef __cplusplus
#define VIGILUX_SCANNER_CONTRACT_ASSERT(condition, message) static_assert(condition, message)
#else
#define VIGILUX_SCANNER_CONTRACT_ASSERT(condition, message) _Static_assert(condition, message)
#endif

VIGILUX_SCANNER_CONTRACT_ASSERT(sizeof(void*) == 8, "the contract is laid out for 64-bit pointers");
VIGILUX_SCANNER_CONTRACT_ASSERT(sizeof(wchar_t) == 4, "ids are 32-bit wide units");
VIGILUX_SCANNER_CONTRACT_ASSERT(offsetof(ScannerImplOps, Destroy) == 0, "ScannerImplOps.Destroy");
VIGILUX_SCANNER_CONTRACT_ASSERT(offsetof(ScannerImplOps, GetDeviceId) == 32, "ScannerImplOps.GetDeviceId");
VIGILUX_SCANNER_CONTRACT_ASSERT(offsetof(ScannerImplOps, SetNotificationMode) == 56,
                                "ScannerImplOps.SetNotificationMode");
VIGILUX_SCANNER_CONTRACT_ASSERT(sizeof(ScannerImplOps) == 64, "ScannerImplOps has eight slots");
VIGILUX_SCANNER_CONTRACT_ASSERT(sizeof(ScanMsgTarget) == 16, "ScanMsgTarget");
VIGILUX_SCANNER_CONTRACT_ASSERT(sizeof(ScanMsgTargetOps) == 40, "ScanMsgTargetOps has five slots");
VIGILUX_SCANNER_CONTRACT_ASSERT(sizeof(ScanSubscriber) == 32, "ScanSubscriber");
VIGILUX_SCANNER_CONTRACT_ASSERT(offsetof(ScanNotifier, Finished) == sizeof(pthread_mutex_t) + sizeof(pthread_cond_t),
                                "ScanNotifier.Finished");
VIGILUX_SCANNER_CONTRACT_ASSERT(offsetof(ScanNotifier, Subscribers) == offsetof(ScanNotifier, Finished) + 32,
                                "ScanNotifier.Subscribers");

/* A module's own build (VIGILUX_SCANNER_MODULE) declares its exports. */
#ifdef VIGILUX_SCANNER_MODULE
#define VIGILUX_SCANMOD_EXPORT __attribute__((visibility("default")))
#ifdef __cplusplus
extern "C" {
#endif
VIGILUX_SCANMOD_EXPORT ScanHResult _Init(void);
VIGILUX_SCANMOD_EXPORT ScanHResult _Terminate(void);
VIGILUX_SCANMOD_EXPORT ScanHResult _CheckID(ScanBStr id);
VIGILUX_SCANMOD_EXPORT ScanHResult _CreateScannerImpl(ScannerImpl** ppScanner);
VIGILUX_SCANMOD_EXPORT ScanHResult _GetDeviceCount(int32_t* pCount);
VIGILUX_SCANMOD_EXPORT ScanHResult _EnumDeviceIDs(int32_t capacity, ScanBStr* ids, int32_t* pCount);
VIGILUX_SCANMOD_EXPORT ScanHResult _SetDeviceStatusHWnd(ScanMsgTarget* target);
VIGILUX_SCANMOD_EXPORT ScanHResult _GetErrDescr(ScanHResult code, ScanBStr* pDescription);
#ifdef __cplusplus
}
#endif
#endif

#endif
