/* The Vista MT client library as the Vista MT camera module calls it: open and close the
 * one device, read and write its numbered controls, and read whole frames. Every call
 * returns 0 on success and non-zero on failure.
 *
 * Two builds stand behind these declarations: the shipped one (vcimt.cpp), for a machine
 * without the vendor's library, where no device can be opened; and the scripted fake
 * that the tests link (tests/support/fake_vcimt.h). */
#ifndef VIGILUX_PLATFORM_VENDOR_VCIMT_H
#define VIGILUX_PLATFORM_VENDOR_VCIMT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Opens the device; non-zero when there is none or it cannot be opened. It may be called
 * again while the device is open: each successful call is matched by one VcClose. */
int32_t VcOpen(void);
/* Closes one successful VcOpen. */
int32_t VcClose(void);

/* Reads control id into buffer (bufferSize bytes): an int32 for numeric controls, a
 * NUL-terminated wchar_t text for the text controls (VC_CONTROL_DEVICE_NAME,
 * VC_CONTROL_SERIAL). *returnedSize (when not NULL) receives the bytes of the value,
 * a text's terminator included; a text that does not fit is cut, possibly without
 * its terminator. */
int32_t VcGetControlValue(int32_t id, void* buffer, uint32_t bufferSize, uint32_t* returnedSize);
/* Writes a numeric control; valueSize is 4. */
int32_t VcSetControlValue(int32_t id, int32_t value, uint32_t valueSize);

/* Blocks until the next frame and writes it into buffer (bufferSize bytes: width x
 * height x 3 of the current window) as 24-bit pixels in B, G, R order, bottom row
 * first, rows without padding; *returnedSize receives the bytes written. */
int32_t VcGetImage(void* buffer, uint32_t bufferSize, uint32_t* returnedSize);

/* The controls with a fixed meaning to the module. */
enum {
    VC_CONTROL_EXPOSURE_MODE = 1,   /* 2 automatic, 0 manual */
    VC_CONTROL_ACQUISITION = 8,     /* non-zero while the device captures */
    VC_CONTROL_EXPOSURE_BASE = 16,  /* base of the manual exposure value */
    VC_CONTROL_STREAM = 25,         /* 1 while a client streams */
    VC_CONTROL_DEVICE_NAME = 28,    /* wchar_t text */
    VC_CONTROL_WINDOW_WIDTH = 31,   /* 31..34: width, height, width, height */
    VC_CONTROL_RESOLUTION_COUNT = 35,
    VC_CONTROL_SERIAL = 40,         /* wchar_t text */
    VC_CONTROL_EXPOSURE_VALUE = 42
};

#ifdef __cplusplus
}
#endif

#endif
