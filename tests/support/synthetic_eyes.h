// Synthetic grayscale eyes with their true boundaries, for the tests, benchmarks and fuzz
// seeds of the iris segmentation: sclera, an iris disc with seeded radial fibres laid out in
// normalised (angle, radius) so that dilation keeps them, a darker pupil off the iris
// centre (optionally elliptic), a specular highlight, an upper eyelid, blur and noise.
#pragma once

#include <cstdint>
#include <vector>

namespace ytest {

struct SyntheticEyeSpec {
    int width = 320;
    int height = 240;
    uint64_t seed = 1;
    double irisX = 160, irisY = 120, irisRadius = 55;
    double pupilX = 162, pupilY = 121, pupilRadius = 20;
    double pupilAxisRatio = 1.0; // long over short axis of an elliptic pupil
    double pupilAxisAngle = 0.0; // radians, direction of the long axis
    bool eyelid = true;          // upper eyelid over the top of the iris
    bool highlight = true;
    int noise = 4;               // uniform noise amplitude, grey levels
    double rotation = 0.0;       // radians the iris texture turns counter-clockwise
    int fibres = 12;             // sinusoids of the iris texture (more: a richer texture)
    double twist = 6.0;          // spread of their phase change from pupil to iris edge, radians
    int supersampling = 3;       // samples per pixel along each axis
    uint64_t noiseSeed = 0;      // seed of the noise alone; 0: the noise follows seed
};

struct SyntheticEye {
    SyntheticEyeSpec truth;
    std::vector<uint8_t> pixels; // width x height, row by row
};

// The pupil radius along angle a (counter-clockwise, image y down) of the truth's ellipse.
double PupilRadiusAt(const SyntheticEyeSpec& eye, double a);

SyntheticEye MakeSyntheticEye(const SyntheticEyeSpec& spec);

// A seeded spec at 320 x 240: pupil radius 12-30, iris radius 40-70 and at least twice the
// pupil's, pupil a few pixels off the iris centre.
SyntheticEyeSpec RandomEyeSpec(uint64_t seed);

} // namespace ytest
