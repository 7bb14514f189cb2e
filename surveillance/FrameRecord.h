// The record of one captured frame on its way through the pipeline.
//
// A frame record starts with one reference, held by the capturing thread. Detection sets
// the count to the number of faces it found and gives one reference to each one-face
// work item; every holder releases its reference once, from whatever thread, and the
// last release frees the images, the faces and the record.
#pragma once

#include "biometrics/extractors/face/YFaceDetection.h"
#include "core/YDateTime.h"
#include "core/YErrors.h"
#include "images/YImage.h"

inline constexpr YInt32 kFrameRecordTag = 48;

// A plain, zero-filled allocation of the core's memory functions.
struct FrameRecord {
    YInt32 tag;             // kFrameRecordTag
    YInt32 frameIndex;      // 1 for the first frame of a capturing run
    YDateTime timeStamp;    // UTC time at which the frame arrived
    HYImage image;          // as the camera delivered it; owned
    HYImage grayscaleImage; // 8-bit grayscale copy; owned
    YDetectedFace* faces;   // filled by detection; owned (core memory)
    YInt32 faceCount;
    YInt32 referenceCount;  // changed only atomically once the record is shared
};

// A zero-filled record with its tag and one reference.
YResult FrameRecordCreate(FrameRecord** ppRecord);

// Gives the holders' references: the count becomes count (detection hands one to each
// face it found).
void FrameRecordSetReferences(FrameRecord* record, YInt32 count);

// Gives back one reference and frees the record with the last one. Always sets
// *ppRecord to NULL; a NULL pointer or record does nothing.
void FrameRecordRelease(FrameRecord** ppRecord);
