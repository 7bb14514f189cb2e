// Synthetic fingerprints for the finger engine's tests, benchmarks and fuzz seeds: no
// package here holds a fingerprint image, so these prints, and the minutiae known from
// the way they were made, are what the engine is measured against. Nothing of the
// product's code is used to make them, so the engine is never graded by itself.
//
// A master print is made at 500 ppi: a zero-pole orientation model (arch, loop or whorl,
// with known cores and deltas) steers a Gabor filter that is iterated over seeded noise
// inside an elliptic foreground until ridges of the requested period have grown; the
// result, binarised, is the master (ridges 0, valleys and background 255). Its minutiae
// are found by this file's own thinning and crossing number. An impression is the master
// as a scanner would see it: rotated and shifted by known amounts, mapped to grey levels,
// blurred, noisy, fading into the background, at a chosen resolution, with the truth
// mapped along; optionally with the flaws of a poor capture (broken ridges, smudges,
// uneven pressure, scratches), which the truth does not follow.
//
// A seed gives the same bytes in every build: the numbers come from SyntheticRandom and
// the arithmetic is plain IEEE double and float without contraction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ytest {

enum class PrintPattern { Arch, Loop, Whorl };

// Minutia types as the finger engine stores them.
constexpr int ridgeEnding = 1;
constexpr int ridgeBifurcation = 2;

struct MinutiaTruth {
    int x = 0;
    int y = 0;
    int type = ridgeEnding;
    // 0-255 in 256ths of a turn, 0 towards +x and 64 towards +y: from an ending into its
    // ridge; from a bifurcation away from its stem, between the two branches.
    int direction = 0;
};

struct SingularTruth {
    double x = 0;
    double y = 0;
};

struct Ellipse {
    double centreX = 0;
    double centreY = 0;
    double radiusX = 0;
    double radiusY = 0;

    // (dx / rx)^2 + (dy / ry)^2: below 1 inside.
    double normalisedRadiusSquared(double x, double y) const;
};

struct PrintSettings {
    PrintPattern pattern = PrintPattern::Loop;
    uint64_t seed = 1;
    int width = 500;
    int height = 500;
    double ridgePeriod = 9; // pixels at 500 ppi
};

struct SyntheticPrint {
    PrintSettings settings;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> master;     // row-major, 0 ridge, 255 valley or background
    std::vector<float> orientation;  // the model's ridge orientation, radians in [0, pi)
    Ellipse foreground;
    std::vector<SingularTruth> cores;
    std::vector<SingularTruth> deltas;
    std::vector<MinutiaTruth> minutiae;

    uint8_t at(int x, int y) const { return master[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    float orientationAt(int x, int y) const { return orientation[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

SyntheticPrint MakeSyntheticPrint(const PrintSettings& settings);

// The print of a pattern and seed (default size and period), made once per binary and
// kept; safe to call from several threads.
const SyntheticPrint& SharedSyntheticPrint(PrintPattern pattern, uint64_t seed = 1);

// FNV-1a over the master's bytes and the minutiae's fields.
uint64_t Checksum(const SyntheticPrint& print);

// The flaws of a worn finger or a poor capture, each from 0 (none) to 1 (heavy). They
// are drawn onto the ink before the blur and the noise, so the master stays the truth
// the impression should be read as.
struct ImpressionFlaws {
    double ridgeBreaks = 0;    // short gaps in the ridges (dry skin, pores, creases)
    double smudges = 0;        // blotches where the ink floods the valleys (wet or greasy skin)
    double unevenPressure = 0; // slowly varying pressure: ridges swell where it is heavy, thin out,
                               // break up and fade where it is light
    double scratches = 0;      // thin straight lines across the print, light (a worn platen) or dark (dirt)

    // A realistic poor impression: every flaw at full strength.
    static constexpr ImpressionFlaws Heavy() { return {1, 1, 1, 1}; }
};

struct ImpressionSettings {
    uint64_t seed = 1;
    double rotationDegrees = 0; // clockwise on the image (y grows downwards)
    double shiftX = 0;          // master pixels
    double shiftY = 0;
    int resolution = 500;       // ppi; the master is 500 ppi
    int width = 0;              // 0: the master's size at the resolution
    int height = 0;
    double ridgeGrey = 40;
    double paperGrey = 225;
    double blurSigma = 0.8;     // master pixels
    double noiseSigma = 6;      // grey levels
    double fadeWidth = 14;      // master pixels over which the print fades in from its edge
    ImpressionFlaws flaws;      // drawn with their own numbers from the seed
};

struct Impression {
    int width = 0;
    int height = 0;
    int resolution = 500;
    std::vector<uint8_t> pixels; // row-major grey levels
    std::vector<MinutiaTruth> minutiae;
    std::vector<SingularTruth> cores;
    std::vector<SingularTruth> deltas;
};

Impression MakeImpression(const SyntheticPrint& print, const ImpressionSettings& settings);

// Where the impression puts a point of the master (x, y), and a master direction.
struct ImpressionMapping {
    double scale;    // impression pixels per master pixel
    double cosine;
    double sine;
    double centreX;  // the master's centre
    double centreY;
    double shiftX;
    double shiftY;

    ImpressionMapping(const SyntheticPrint& print, const ImpressionSettings& settings);
    void map(double x, double y, double* outX, double* outY) const;
    void unmap(double x, double y, double* outX, double* outY) const;
    int mapDirection(int direction) const;
};

} // namespace ytest
