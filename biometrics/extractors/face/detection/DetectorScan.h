// One detector's part of a detection run: the scan of its scales from the largest down,
// with the early stop, and the window records turned into faces of the caller's image.
#pragma once

#include "biometrics/extractors/face/detection/CascadeClassifier.h"
#include "core/YList.h"

namespace y::face {

// How integral cells of the working image map back to pixels of the caller's image.
struct WindowMapping {
    YInt32 marginX;
    YInt32 marginY;
    YInt32 shrinkFactor;
};

// The face of a window: the central two thirds of the window in pixels of the caller's
// image (a 24-pixel window at f = 1 gives a 16-pixel face 4 pixels in), Angle1 and
// Angle2 0, the detector's Angle as Angle3 and the score normalised by the detector's
// Normalizer, (Score + Normalizer / 2) / Normalizer in uint32.
FaceCandidate faceOfWindow(const FaceCandidate& window, const WindowMapping& mapping,
                           const CascadeClassifier& detector);

// The early stop of a run: off, or on with the scale index at which the first detector
// stopped early (0 until then), which lets every later detector stop at its first empty
// scale at or below it.
struct EarlyStop {
    bool enabled = false;
    YInt32 stopIndex = 0;
};

// Runs the detector's scanner on every scale, from ScaleCount - 1 down to 0, appending
// accepted windows to raw and keeping the best running score in best. With the early
// stop, a scale that adds no window ends the scan once an earlier scale added more than
// two windows whose raw Score is above strongScore, or when its index is at most the
// run's stop index. A failing scan ends with its code.
YResult scanDetector(CascadeClassifier& detector, YUInt32 strongScore, EarlyStop& earlyStop, YList& raw,
                     FaceCandidate& best);

} // namespace y::face
