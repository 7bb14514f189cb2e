// The fingerprint scanner object inside the device manager, and the manager's start-up
// seam for tests.
#pragma once

#include "devices/FPScannerMan.h"
#include "devices/ScannerBridgeInternal.h"

Y_BEGIN_C_DECLS

typedef struct FPScanner_ {
    YObject base;              /* type and owner; its own owner */
    YWChar* Id;                /* the device id, the scanner's copy */
    ScannerImpl* BridgeHandle; /* the scanner in the bridge */
    YBool IsCapturing;         /* set after a successful start, cleared by stop */
    YBool IsRemoved;           /* set when the device left */
    /* Client callbacks with their parameters, under the scanners' callback lock. */
    FPScannerCapturingChangedCallback CapturingChanged;
    void* CapturingChangedParameter;
    FPScannerProgressCodeCallback ProgressCode3;
    void* ProgressCode3Parameter;
    FPScannerProgressCodeCallback ProgressCode4;
    void* ProgressCode4Parameter;
    FPScannerImageScannedCallback ImageScanned;
    void* ImageScannedParameter;
} FPScanner;

/* A scanner for a device: opens it in the bridge and subscribes to it. -11 for a NULL
 * id or output; -1 when the bridge cannot open the device or subscribe; on failure
 * *pHScanner is NULL and nothing stays open. */
YResult FPScannerCreate(const YWChar* id, HFPScanner* pHScanner);

/* What the scanner's bridge object calls, with the scanner as owner. */
int32_t FPScannerImageCallback(void* owner, int32_t width, int32_t height, intptr_t pixels);
int32_t FPScannerProgressCallback(void* owner, int32_t code);
int32_t FPScannerStatusCallback(void* owner, int32_t code);

/* The bridge's system callback: a device arrived (status 0) or left (1). */
void FPScannerManDeviceStatusCallback(void* parameter, int32_t status, ScanBStr id);

Y_END_C_DECLS

namespace y::devices {

inline FPScanner* scannerOf(HFPScanner hScanner) { return reinterpret_cast<FPScanner*>(hScanner); }

// Marks a scanner whose device left: removed, and capturing so that freeing it stops
// its bridge scanner.
void markRemoved(HFPScanner hScanner);

// The bridge calls of the manager's start-up, in order; a test makes one of them fail.
enum class ScannerStartStep {
    none,
    startInitialization,
    finishInitialization,
    deviceCount,
    deviceIds,
    systemCallback,
};
void failScannerStartStepForTesting(ScannerStartStep step);

} // namespace y::devices
