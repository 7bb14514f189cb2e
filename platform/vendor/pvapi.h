/* The Prosilica GigE camera library (PvAPI) as the Prosilica camera module calls it:
 * start-up and shut-down, the camera list, opening cameras, attributes by name,
 * commands, and capture through a queue of frame records that the library fills on
 * its own threads. Every call returns 0 on success and non-zero on failure, except
 * PvCameraList, which returns the number of cameras it listed.
 *
 * Two builds stand behind these declarations: the shipped one (pvapi.cpp), for a machine
 * without the vendor's library, whose PvInitialize fails; and the scripted fake that the
 * tests link (tests/support/fake_pvapi.h). */
#ifndef VIGILUX_PLATFORM_VENDOR_PVAPI_H
#define VIGILUX_PLATFORM_VENDOR_PVAPI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct PvCamera_* PvHandle;

/* One listed camera (88 bytes). Texts are NUL-terminated when they fit. */
typedef struct PvCameraInfo_ {
    uint32_t UniqueId;
    char SerialString[32];
    char Reserved1[20];
    char DisplayName[16];
    char Reserved2[16];
} PvCameraInfo;

/* Access when opening a camera. */
enum { PvAccessMonitor = 2, PvAccessMaster = 4 };

/* A frame record: the caller sets the image buffer and its size before queueing it; the
 * library fills the buffer and the fields below it. */
typedef struct PvFrame_ {
    void* ImageBuffer;
    uint32_t ImageBufferSize;
    uint32_t Width;
    uint32_t Height;
    uint32_t ImageSize;   /* bytes the library wrote */
    uint32_t FrameCount;
    int32_t Status;       /* 0 when the frame is complete */
} PvFrame;

typedef void (*PvFrameCallback)(PvFrame* frame);

int32_t PvInitialize(void);
void PvUnInitialize(void);
/* Fills up to listLength records; returns their number. *connectedNumber (when not NULL)
 * receives the number of cameras present. */
uint32_t PvCameraList(PvCameraInfo* list, uint32_t listLength, uint32_t* connectedNumber);

int32_t PvCameraOpen(uint32_t uniqueId, uint32_t accessFlag, PvHandle* camera);
int32_t PvCameraClose(PvHandle camera);

int32_t PvAttrUint32Get(PvHandle camera, const char* name, uint32_t* value);
int32_t PvAttrUint32Set(PvHandle camera, const char* name, uint32_t value);
int32_t PvAttrFloat32Get(PvHandle camera, const char* name, float* value);
/* An enumeration attribute's value as text into buffer (bufferSize bytes, terminator
 * included); *sizeFilled (when not NULL) receives its length. */
int32_t PvAttrEnumGet(PvHandle camera, const char* name, char* buffer, uint32_t bufferSize, uint32_t* sizeFilled);
int32_t PvAttrEnumSet(PvHandle camera, const char* name, const char* value);
int32_t PvAttrRangeUint32(PvHandle camera, const char* name, uint32_t* minimum, uint32_t* maximum);
int32_t PvCommandRun(PvHandle camera, const char* command);

int32_t PvCaptureAdjustPacketSize(PvHandle camera, uint32_t maximumPacketSize);
int32_t PvCaptureStart(PvHandle camera);
int32_t PvCaptureEnd(PvHandle camera);
/* Hands the frame record to the library until it is filled (or the queue is cleared);
 * the callback, when given, runs on the library's thread once it is done. */
int32_t PvCaptureQueueFrame(PvHandle camera, PvFrame* frame, PvFrameCallback callback);
/* Takes every queued frame back. */
int32_t PvCaptureQueueClear(PvHandle camera);
/* Waits up to timeout milliseconds for a queued frame to be filled. */
int32_t PvCaptureWaitForFrameDone(PvHandle camera, PvFrame* frame, uint32_t timeout);

#ifdef __cplusplus
}
#endif

#endif
