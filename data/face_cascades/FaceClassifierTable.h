// The rotation table of the face detectors: one trained cascade per in-plane rotation,
// rows in the order 0, 30, -30, 60, -60, 90, -90, 120, -120, 150, -150, 180 degrees, so
// that the first n rows serve a detector set that allows a growing roll.
//
// Rows 0, 5, 6 and 11 hold the upright frontal-face cascade and its quarter and half
// turns; the other rows hold the tilted family, row 1 (faces turned 30 degrees
// clockwise) mirrored and turned. The tables are generated (data/README.md).
#pragma once

#include "biometrics/extractors/face/detection/ClassifierTables.h"

inline constexpr int faceClassifierRowCount = 12;

extern const ClassifierDescriptor FaceClassifierTable[faceClassifierRowCount];
