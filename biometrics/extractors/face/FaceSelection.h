// Turning the detection run's candidates into detected faces: their confidences, the
// threshold they must pass and the order they are reported in. Internal to the face
// extractor.
#pragma once

#include "biometrics/extractors/face/YFaceDetection.h"
#include "biometrics/extractors/face/detection/CascadeClassifier.h"

// The confidence of a normalised score s (about 1024 times the percentage of the
// largest reachable score): 2 x (s / 1024 - 25), below 0 taken as 2.220446e-16 (so that
// a threshold of 0 keeps every face), above 100 as 100.
YDouble FaceConfidenceOfScore(YUInt32 score);

// The candidate as a detected face: its rectangle, its angles and the confidence of its
// score.
YDetectedFace DetectedFaceOf(const FaceCandidate& candidate);

// The faces of the candidates whose confidence is above storedThreshold (the stored form
// of ConfidenceThreshold), sorted ascending by a key: 2147483647 - Width with
// favorLargestFace, else 100 - Confidence. The sort is a selection sort that, for each
// position p from the last down to the second, swaps the face at p with the first face
// among positions 0 to p of strictly the largest key; equal keys therefore do not keep
// their order. *ppFaces receives an array from the core's allocator, or NULL with
// *pFaceCount 0 when no face passes. NULL pCandidates with a positive count, NULL ppFaces
// or pFaceCount -11; no memory -4.
YResult SelectDetectedFaces(const FaceCandidate* pCandidates, YInt32 candidateCount, YDouble storedThreshold,
                            YBool favorLargestFace, YDetectedFace** ppFaces, YInt32* pFaceCount);

// The first candidate whose confidence is above storedThreshold and above the
// confidence of every candidate chosen before it: the most confident, the earliest on
// ties. False when no candidate passes; *pFace is written only when one does.
bool BestDetectedFace(const FaceCandidate* pCandidates, YInt32 candidateCount, YDouble storedThreshold,
                      YDetectedFace* pFace);
