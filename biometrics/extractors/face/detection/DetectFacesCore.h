// The detection run: every face of one 8-bit grayscale image found by the detectors of
// a Face block. Internal to the face extractor.
#pragma once

#include "biometrics/extractors/face/detection/FaceBlock.h"
#include "core/YList.h"
#include "images/YImage.h"

// The whole factor by which a run shrinks its image so that even its smallest scale
// stays above 1: trunc(minScale + FLT_EPSILON) - 2, or 1 when that is below 2 (or not a
// number).
YUInt32 DetectionShrinkFactor(YSingle minScale);

// Finds the faces of pImage (8-bit grayscale; never modified) and appends them to
// pFaces, a list of FaceCandidate passed in empty: rectangles in pixels of pImage (they
// may reach beyond it), Angle1 and Angle2 0, the roll as Angle3 and the normalised score
// (about 1024 times the percentage of the largest reachable score) as Score.
//
// The image is deinterlaced (Deinterlace), shrunk by DetectionShrinkFactor of the
// block's MinScale, contrast-stretched (StretchContrast) and turned into one padded
// integral image; every detector scans it from its largest scale down, its accepted
// windows become faces merged per detector, and the faces of all detectors are merged
// once more. When no window was accepted the best-scoring window of all detectors is
// the one face; when no window of any detector passed its first stage there is none.
// With earlyStop set a detector stops at the first scale that adds no window after a
// scale that added three or more windows above the block's confidence threshold.
//
// Checks, in order: NULL pImage -11, an image that is not 8-bit grayscale -10, NULL
// pParams -11, ClassifierCount not above 0 -12 "pParams->ClassifierCount is out of
// range", NULL Classifiers -11 "pParams->Classifiers is NULL", NULL pFaces -11 "pFaces is
// NULL", a NULL or uninitialised detector (no scanner or a Normalizer of 0) -10
// "pParams->Classifiers is invalid". Every later failure (an image narrower or lower than
// the shrink factor: -12 of image creation) frees what the run made; pFaces may then
// hold part of the faces.
YResult DetectFacesCore(HYImage pImage, const FaceBlock* pParams, YBool earlyStop, YList* pFaces);
