/* The fingerprint scanner manager and its scanners.
 *
 * The manager offers the fingerprint scanners that the scanner modules of the folder
 * "Scanmod" find (devices/ScannerModule.h) as FPScanner handles, keeps the list current
 * as scanners are plugged in and out, and passes on what the scanners report: capturing
 * changed, progress codes 3 and 4, and each scanned image as an 8-bit grey host image
 * at 500 pixels per inch whose stride is its width. The image wraps the module's
 * buffer: it and its pixels are valid only during the callback.
 *
 * Module lists name modules by the part of their file name between "Scanmod" and
 * ".so", joined with ";". A name with a character other than a letter, digit, '_', '-'
 * or '.' is skipped like a module that does not load, as are empty names, so no list
 * reaches a file outside the folder. A missing folder loads nothing.
 *
 * Threads: references are taken and given back on one thread. Arrivals and removals
 * reach the manager on the scanner bridge's monitor thread, which changes the scanner
 * list there and calls the added and removed callbacks; the list queries may run on any
 * thread meanwhile. A scanner is freed when its device leaves, right after the removed
 * callback of the handle form: a handle is not used after that callback. Image and
 * progress callbacks run on the thread that the scanner module notifies from. No
 * callback is called under the manager's lock, so callbacks may call the manager.
 *
 * The queries and callback registrations fail with -7 without a reference and the
 * queries with -11 for a NULL output, both with the default messages of those codes.
 * Scanner functions check the handle first (NULL: -11 "hScanner is NULL"; another type:
 * -10 "hScanner type is not the one that is expected"). Scanners belong to the manager:
 * freeing a handle does nothing. */
#ifndef VIGILUX_DEVICES_FPSCANNERMAN_H
#define VIGILUX_DEVICES_FPSCANNERMAN_H

#include "core/YCore.h"
#include "images/YImage.h"

Y_BEGIN_C_DECLS

typedef HYObject HFPScanner;

/* Scanner added or removed, as the handle, the id in the system code page or the wide id. */
typedef void (*FPScannerManScannerCallback)(HFPScanner hScanner, void* parameter);
typedef void (*FPScannerManScannerIdCallbackA)(const char* id, void* parameter);
typedef void (*FPScannerManScannerIdCallbackW)(const YWChar* id, void* parameter);

/* Called after every start and stop. */
typedef void (*FPScannerCapturingChangedCallback)(HFPScanner hScanner, void* parameter);
/* Progress code 3 or 4; the result goes back to the scanner module. */
typedef YInt32 (*FPScannerProgressCodeCallback)(HFPScanner hScanner, void* parameter);
/* A scanned image, valid only during the call. */
typedef void (*FPScannerImageScannedCallback)(HFPScanner hScanner, HYImage hImage, void* parameter);

/* Takes a reference; the first starts the scanner bridge with every module found. A
 * failing start undoes itself and returns its failure. */
YResult FPScannerManInitialize(void);
/* As above with the modules of a list (NULL: every module found). */
YResult FPScannerManInitializeW(const YWChar* szModules);
YResult FPScannerManInitializeA(const char* szModules);
/* Gives back a reference; the last frees every scanner and terminates the bridge. The
 * id-form callbacks are cleared then, the handle-form ones stay. */
void FPScannerManUninitialize(void);

/* The names of the modules found, joined with ";", in a new string freed with YMemFree;
 * the result is its length. No reference needed. */
YResult FPScannerManGetAvailableModulesW(YWChar** pSzValue);
YResult FPScannerManGetAvailableModulesA(char** pSzValue);

YResult FPScannerManGetScannerCount(YInt32* pValue);
YResult FPScannerManGetScanner(YInt32 index, HFPScanner* pHScanner);
/* The first scanner whose id equals id unit by unit; NULL and 0 when none does. */
YResult FPScannerManGetScannerByIdW(const YWChar* id, HFPScanner* pHScanner);
YResult FPScannerManGetScannerByIdA(const char* id, HFPScanner* pHScanner);

/* Registers a callback with its parameter (NULL unregisters). */
YResult FPScannerManSetScannerAddedCallback(FPScannerManScannerCallback callback, void* parameter);
YResult FPScannerManSetScannerAddedCallbackA(FPScannerManScannerIdCallbackA callback, void* parameter);
YResult FPScannerManSetScannerAddedCallbackW(FPScannerManScannerIdCallbackW callback, void* parameter);
YResult FPScannerManSetScannerRemovedCallback(FPScannerManScannerCallback callback, void* parameter);
YResult FPScannerManSetScannerRemovedCallbackA(FPScannerManScannerIdCallbackA callback, void* parameter);
YResult FPScannerManSetScannerRemovedCallbackW(FPScannerManScannerIdCallbackW callback, void* parameter);

HYType FPScannerTypeDescriptor(void);

/* The id's length in characters; with a buffer (sized length + 1) also the id. The
 * narrow form is UTF-8. */
YResult FPScannerGetIdW(HFPScanner hScanner, YWChar* szValue);
YResult FPScannerGetIdA(HFPScanner hScanner, char* szValue);
YResult FPScannerIsCapturing(HFPScanner hScanner, YBool* pValue);

/* Each -7 "Scanner is removed" once the device left. */
YResult FPScannerSetIsCapturingChangedCallback(HFPScanner hScanner, FPScannerCapturingChangedCallback callback,
                                               void* parameter);
YResult FPScannerSetProgressCode3Callback(HFPScanner hScanner, FPScannerProgressCodeCallback callback,
                                          void* parameter);
YResult FPScannerSetProgressCode4Callback(HFPScanner hScanner, FPScannerProgressCodeCallback callback,
                                          void* parameter);
YResult FPScannerSetImageScannedCallback(HFPScanner hScanner, FPScannerImageScannedCallback callback,
                                         void* parameter);

/* -7 for a removed or capturing scanner; a failure of the scanner is -1. The extended
 * form starts with the flag 0. */
YResult FPScannerStartCapturing(HFPScanner hScanner);
YResult FPScannerStartCapturingEx(HFPScanner hScanner);
/* 0 and nothing called for a scanner that does not capture. */
YResult FPScannerStopCapturing(HFPScanner hScanner);

Y_END_C_DECLS

#endif
