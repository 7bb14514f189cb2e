/* The scanner bridge: the layer under the fingerprint scanner manager that loads the
 * scanner modules (devices/ScannerModule.h), asks them which devices they serve, opens
 * and drives their scanner objects, and runs the device monitor, a thread that notices
 * devices being plugged in and out and hands each change to the system callback.
 *
 * Results are HRESULT values (the SCAN_ codes of ScannerModule.h). A scanner handle is
 * the address of the module's scanner object; NULL stands for the default scanner, the
 * first device's, opened on first use.
 *
 * Threads: the bridge's lock guards the module list, the open scanners and the system
 * callback, which runs under it (so that clearing the callback waits for a running
 * one): on the monitor thread in notification mode 1 (the mode from start-up), on the
 * monitor target's thread in mode 0. The callback may call the bridge again, but must
 * not stop the monitor or wait for a thread that does. */
#ifndef VIGILUX_DEVICES_SCANNERBRIDGEINTERNAL_H
#define VIGILUX_DEVICES_SCANNERBRIDGEINTERNAL_H

#include "core/YTypes.h"
#include "devices/ScannerModule.h"

Y_BEGIN_C_DECLS

/* Device added (SCAN_DEVICE_ADDED) or removed (SCAN_DEVICE_REMOVED); the id stays the
 * bridge's. */
typedef void (*ScannerBridgeSystemCallback)(void* parameter, int32_t status, ScanBStr id);

/* Registers the classes of the monitor target and of the call windows; 0. */
ScanHResult ScannerBridgeStartInitialization(void);
/* Loads the module at the absolute path modulePath in the program's "Scanmod" folder and
 * keeps it when its exports are there and _Init succeeds. Anything else (another
 * folder, a file or folder that others may write, a missing export, a failing _Init)
 * leaves no trace. Always 0. */
ScanHResult ScannerBridgeLoadModule(const YWChar* modulePath);
/* Starts the device monitor; 0, or SCAN_E_UNEXPECTED when its thread cannot start. */
ScanHResult ScannerBridgeFinishInitialization(void);

/* The number of devices the monitor knows; SCAN_E_INVALIDARG for NULL. */
ScanHResult ScannerBridgeGetDeviceCount(int32_t* pCount);
/* Copies of the known ids (freed by the caller with ScanBStrFree) and their number;
 * SCAN_E_INVALIDARG when ids or pCount is NULL, ids is the monitor's own array, or
 * capacity is below the number of known devices. */
ScanHResult ScannerBridgeEnumerateDeviceIds(int32_t capacity, ScanBStr* ids, int32_t* pCount);
/* Sets (NULL clears) the device added/removed callback; waits for a running one. 0. */
ScanHResult ScannerBridgeSetSystemCallback(void* parameter, ScannerBridgeSystemCallback callback);

/* Opens the scanner of a device (ids compare without regard to case): NULL or empty
 * stands for the first known device (SCAN_E_NO_DEVICE without one); an id the monitor
 * does not know gives SCAN_E_DEVICE_NOT_PRESENT; a device already open gives its open
 * scanner; otherwise the first module in load order whose _CheckID accepts the id makes
 * the scanner (SCAN_E_UNEXPECTED when none does) and it opens the device; a failure of
 * either is returned and leaves nothing open. Every new scanner sets notification
 * mode 1 on all open scanners. SCAN_E_INVALIDARG when pHandle is NULL. */
ScanHResult ScannerBridgeOpenScanner(const YWChar* id, ScannerImpl** pHandle);
/* The open scanner with that handle, or NULL; NULL opens the default scanner on first
 * use. */
ScannerImpl* ScannerBridgeFindScanner(ScannerImpl* handle);

/* The scanner's operations; SCAN_E_HANDLE for a handle that is not open. */
ScanHResult ScannerBridgeStartCapturingEx(ScannerImpl* handle, int32_t flag);
ScanHResult ScannerBridgeStartCapturing(ScannerImpl* handle);
ScanHResult ScannerBridgeStopCapturing(ScannerImpl* handle);
ScanHResult ScannerBridgeSetCallbacks(ScannerImpl* handle, void* owner, ScanImageProc image, ScanCodeProc progress,
                                      ScanCodeProc status);
/* Sets the notification mode and passes it to every open scanner; 0. */
ScanHResult ScannerBridgeSetValue(int32_t value);
/* Stops, destroys and forgets one open scanner (NULL: the default one, when open);
 * SCAN_E_HANDLE when it is not open. */
ScanHResult ScannerBridgeReleaseScanner(ScannerImpl* handle);

/* Stops the monitor, destroys every open scanner, runs every module's _Terminate and
 * unloads it in load order, and unregisters both classes; 0. */
ScanHResult ScannerBridgeTerminate(void);

/* The call windows: registers their class; nonzero on success. */
int32_t ScannerBridgeRegisterCallWindow(void);
/* Their procedure (see ScanNotifier in ScannerModule.h). */
intptr_t ScannerBridgeCallWindowProc(ScanMsgTarget* target, uint32_t message, uintptr_t wParam, intptr_t lParam);

Y_END_C_DECLS

#endif
