/*
 * Produces the training positives by warping aligned faces into detector windows with random
 * variation. positiveSamples draws one Augmentation per sample from that sample's own random
 * stream, sets the roll and calls alignedFace, which walks the output pixels, maps each back into
 * the source face and samples it there, then adjusts contrast and brightness. meanWindow stands
 * apart and averages a set of windows.
 */
#include "tools/face_cascades/training/PositiveSamples.h"

#include <algorithm>
#include <cmath>

namespace facecascades {

namespace {

// A coordinate reflected into 0 .. size - 1: -1 reads 0, size reads size - 1.
int reflected(int i, int size)
{
    // The pattern repeats every 2 * size pixels, forwards then backwards. C++ keeps the sign of a
    // remainder, hence the correction: for size 24, -1 becomes 47, which reads 48 - 1 - 47 = 0.
    const int period = 2 * size;
    i %= period;
    if (i < 0) i += period;
    return i < size ? i : period - 1 - i;
}

double pixelAt(const Window& w, int x, int y)
{
    return w[static_cast<size_t>(reflected(y, windowSize) * windowSize + reflected(x, windowSize))];
}

// Bilinear sample at a point in pixel-centre coordinates (pixel i's centre is i).
double sampleAt(const Window& w, double x, double y)
{
    // floor, not a cast, because points may be negative: -0.25 must lie between pixels -1 and 0
    // with weight 0.75 on pixel 0, while truncation would give a weight of -0.25.
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const double ax = x - fx, ay = y - fy;
    const double top = pixelAt(w, ix, iy) * (1 - ax) + pixelAt(w, ix + 1, iy) * ax;
    const double bottom = pixelAt(w, ix, iy + 1) * (1 - ax) + pixelAt(w, ix + 1, iy + 1) * ax;
    return top * (1 - ay) + bottom * ay;
}

uint8_t clampedPixel(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

constexpr double degreesToRadians = 3.14159265358979323846 / 180;

// The point of the upright window that a point of the turned window shows: the turn by
// roll degrees undone about the window centre. No roll leaves the point exactly as it is.
Point unrolledPoint(Point p, double roll) { return roll == 0 ? p : rolledPoint(p, -roll); }

} // namespace

// Adding n / 2 rounds to nearest, so a sum of 5 over 2 windows gives 3. An empty list gives a
// window of zeros, as n is kept at 1 or more.
Window meanWindow(const std::vector<Window>& windows)
{
    std::vector<uint64_t> sums(windowSize * windowSize, 0);
    for (const Window& w : windows)
        for (size_t i = 0; i < w.size(); ++i) sums[i] += w[i];
    Window mean{};
    const uint64_t n = std::max<uint64_t>(windows.size(), 1);
    for (size_t i = 0; i < mean.size(); ++i) mean[i] = static_cast<uint8_t>((sums[i] + n / 2) / n);
    return mean;
}

// The order of the draws is part of the result: moving, adding or removing one changes the samples
// a seed produces. The roll is not drawn here.
Augmentation drawAugmentation(TrainingRandom& random)
{
    Augmentation a;
    // Drawn evenly in the logarithm, so equal ratios are equally likely: about 64% of the
    // contrasts fall below 1, against 35% for an even draw from 0.2 to 2.5.
    a.contrast = std::exp(random.uniform(std::log(0.2), std::log(2.5)));
    a.brightness = random.uniform(-40, 40);
    a.shiftX = random.uniform(-0.75, 0.75);
    a.shiftY = random.uniform(-0.75, 0.75);
    a.scale = random.uniform(0.92, 1.08);
    a.mirror = random.uniform() < 0.5;
    return a;
}

Window alignedFace(const Window& face, const Augmentation& a)
{
    const Point from{(vecMeanLeftEye.x + vecMeanRightEye.x) / 2, (vecMeanLeftEye.y + vecMeanRightEye.y) / 2};
    const Point to{(windowLeftEye.x + windowRightEye.x) / 2 + a.shiftX, (windowLeftEye.y + windowRightEye.y) / 2 + a.shiftY};
    // Window pixels per face pixel, from the ratio of the eye distances; the mapping below goes
    // from window to face and so divides by it.
    const double scale = (windowRightEye.x - windowLeftEye.x) / (vecMeanRightEye.x - vecMeanLeftEye.x) * a.scale;
    std::array<double, windowSize * windowSize> warped{};
    double sum = 0;
    for (int y = 0; y < windowSize; ++y) {
        for (int x = 0; x < windowSize; ++x) {
            // The window pixel's centre in the upright face, mirrored about the eye
            // midpoint's column.
            const Point upright = unrolledPoint({x + 0.5, y + 0.5}, a.roll);
            double cx = upright.x;
            // The mirror axis leaves out the shift, so a mirrored face moves the other way: a
            // shiftX of 0.5 puts its eye midpoint 0.5 pixels to the left.
            if (a.mirror) cx = 2 * ((windowLeftEye.x + windowRightEye.x) / 2) - cx;
            const double sx = from.x + (cx - to.x) / scale;
            const double sy = from.y + (upright.y - to.y) / scale;
            // Moves from edge-based coordinates, where pixel 0's centre is 0.5, to those of
            // sampleAt. Points beyond the face read its reflection.
            const double v = sampleAt(face, sx - 0.5, sy - 0.5);
            warped[static_cast<size_t>(y * windowSize + x)] = v;
            sum += v;
        }
    }
    // Contrast turns about the mean of the warped window, which is known only once every pixel is
    // sampled, hence the second pass.
    const double mean = sum / static_cast<double>(warped.size());
    Window out{};
    for (size_t i = 0; i < out.size(); ++i) out[i] = clampedPixel(mean + a.contrast * (warped[i] - mean) + a.brightness);
    return out;
}

// With y growing downwards, a positive roll turns clockwise: at 90 degrees, a point 10 to the
// right of the centre goes to 10 below it.
Point rolledPoint(Point upright, double roll)
{
    const double c = std::cos(roll * degreesToRadians), s = std::sin(roll * degreesToRadians);
    const double dx = upright.x - windowCentre.x, dy = upright.y - windowCentre.y;
    return {windowCentre.x + c * dx - s * dy, windowCentre.y + s * dx + c * dy};
}

std::vector<Window> positiveSamples(const std::vector<Window>& faces, size_t count, uint64_t seed, double roll)
{
    std::vector<Window> samples;
    if (faces.empty()) return samples;
    samples.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        // Keyed by the sample's index, so sample i does not depend on count: a larger count only
        // appends samples.
        TrainingRandom random(seed, 1, i);
        Augmentation augmentation = drawAugmentation(random);
        // Set after the draws, so the same seed gives the same variations at every roll.
        augmentation.roll = roll;
        samples.push_back(alignedFace(faces[i % faces.size()], augmentation));
    }
    return samples;
}

} // namespace facecascades
