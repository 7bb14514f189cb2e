// The cascades the face extractor owns, made from rows of the trained rotation table:
// the rotated face detectors and the upright frontal-face classifier of the roll
// refinement. Internal to the face extractor.
#pragma once

#include "biometrics/extractors/face/detection/CascadeClassifier.h"

// Frees a classifier on leaving a scope unless released.
struct CascadeClassifierDelete {
    void operator()(CascadeClassifier* pClassifier) const { CascadeClassifierFree(pClassifier); }
};

// A classifier for images of width x height bound to one row of a rotation table,
// whatever its window, feature and stage counts; no scales yet. On failure *ppClassifier
// is NULL.
YResult CreateTableClassifier(const ClassifierDescriptor& row, YUInt32 width, YUInt32 height,
                              CascadeClassifier** ppClassifier);

// The upright row of the face table created for the roll strip's 2993 x 73 pixels and
// set to the strip's integral image (its cell counts and margins) at the single scale
// 3.0, so that rating the tiles binds the strip's cells without building scales again.
YResult CreateFrontalFaceClassifier(CascadeClassifier** ppClassifier);
