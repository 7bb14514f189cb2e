/* The records of a detected face and of its detection details: plain values that
 * callers allocate, copy and store. A face's rectangle is in image pixels; its angles are
 * degrees, Roll the in-plane rotation (positive turns clockwise on screen); its
 * confidence runs from 0 to 100. */
#ifndef VIGILUX_EXTRACTORS_FACE_YFACEDETECTION_H
#define VIGILUX_EXTRACTORS_FACE_YFACEDETECTION_H

#include "core/YTypes.h"

typedef struct YFaceRectangle_ {
    YInt32 X;
    YInt32 Y;
    YInt32 Width;
    YInt32 Height;
} YFaceRectangle;

typedef struct YFaceRotation_ {
    YInt16 Yaw;
    YInt16 Pitch;
    YInt16 Roll;
} YFaceRotation;

typedef struct YDetectedFace_ {
    YFaceRectangle Rectangle;
    YFaceRotation Rotation;
    YDouble Confidence;
} YDetectedFace;

typedef struct YEyePoint_ {
    YInt32 X;
    YInt32 Y;
} YEyePoint;

/* The first eye is the one at the left quarter of the upright face, the second the one
 * at the right quarter; EyesAvailable is set when either confidence is above 0. */
typedef struct YFaceDetectionDetails_ {
    YBool FaceAvailable;
    YDetectedFace Face;
    YBool EyesAvailable;
    YEyePoint FirstEye;
    YDouble FirstEyeConfidence;
    YEyePoint SecondEye;
    YDouble SecondEyeConfidence;
} YFaceDetectionDetails;

#endif
