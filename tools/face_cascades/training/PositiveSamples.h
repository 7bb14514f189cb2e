// The positives: the 24 x 24 faces of the .vec file moved so that their mean eye
// positions land on the detector's eyes at (8, 8) and (16, 8), then varied in contrast,
// brightness, position, size and side, so that the cascade learns faces at every
// contrast rather than OpenCV's normalised one.
#pragma once

#include "tools/face_cascades/training/TrainingRandom.h"
#include "tools/face_cascades/training/TrainingWindow.h"

#include <vector>

namespace facecascades {

struct Point {
    double x, y;
};

// The eyes of the faces' mean image, marked once by eye on it (in pixel edges: pixel i
// covers i to i + 1): the darkest pixels of the eye sockets are columns 7-8 and 15-16 of
// rows 8-9.
inline constexpr Point vecMeanLeftEye{8.0, 8.9};
inline constexpr Point vecMeanRightEye{16.0, 8.9};

// Where the detector's window has the eyes.
inline constexpr Point windowLeftEye{8.0, 8.0};
inline constexpr Point windowRightEye{16.0, 8.0};

// The pixel mean of a set of windows, rounded.
Window meanWindow(const std::vector<Window>& windows);

struct Augmentation {
    double contrast = 1;   // about the window's mean
    double brightness = 0; // added after the contrast
    double shiftX = 0, shiftY = 0;
    double scale = 1; // of the face around the eye midpoint
    bool mirror = false;
    // The face turned about the window centre (12, 12) by this many degrees, clockwise
    // as seen on screen (y downward), after every other change: a family's roll, never
    // drawn.
    double roll = 0;
};

// The ranges the trainer draws from: contrast x0.2 to x2.5 (evenly in its logarithm),
// brightness -40 to 40, shifts of up to 0.75 pixel, scale 0.92 to 1.08, mirror half the
// time.
Augmentation drawAugmentation(TrainingRandom& random);

// One face aligned and varied: each window pixel is sampled bilinearly from the source at
// the point the eye transformation maps it to; points outside the source are reflected
// back into it (edge pixels repeated once, as a mirror would show them), never filled
// with black, so that no black corner becomes something a feature could learn. A roll
// is part of the same mapping, so a turned face is sampled from the reflected source
// too and its corners hold face surroundings, not the edges of an upright crop.
Window alignedFace(const Window& face, const Augmentation& augmentation);

// The window centre about which a roll turns the face.
inline constexpr Point windowCentre{12.0, 12.0};

// Where a point of the upright window lands when the face is turned by roll degrees.
Point rolledPoint(Point upright, double roll);

// count positives: face i mod faces.size() each time, each with its own augmentation
// from the seed (stream key: the sample index), the same whatever the thread count; all
// turned by roll degrees.
std::vector<Window> positiveSamples(const std::vector<Window>& faces, size_t count, uint64_t seed, double roll = 0);

} // namespace facecascades
