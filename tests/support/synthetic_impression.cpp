// Impressions of a master print: geometry, grey levels, blur, noise and the fade into
// the background, with the truth mapped along.
#include "synthetic_impression_flaws.h"
#include "synthetic_prints.h"
#include "synthetic_random.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ytest {

namespace {

// A requested size leaves the scale and the origin alone, so it crops or extends the image at the
// right and bottom. Zero or less takes the scaled master: 400 pixels at scale 2 give 800.
int scaledSize(int masterSize, int requested, double scale)
{
    return requested > 0 ? requested : int(std::lround(masterSize * scale));
}

// The master's ink (1 on ridges, 0 elsewhere and outside it) at a point, bilinear.
double inkAt(const SyntheticPrint& print, double x, double y)
{
    // Floor, not a plain cast, keeps the weights within 0 to 1 left of and above the origin: -0.25
    // falls in cell -1 with weight 0.75.
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const int x0 = int(fx);
    const int y0 = int(fy);
    const double ax = x - fx;
    const double ay = y - fy;
    const auto ink = [&](int px, int py) {
        if (px < 0 || py < 0 || px >= print.width || py >= print.height) return 0.0;
        return print.at(px, py) == 0 ? 1.0 : 0.0;
    };
    return (ink(x0, y0) * (1 - ax) + ink(x0 + 1, y0) * ax) * (1 - ay) +
           (ink(x0, y0 + 1) * (1 - ax) + ink(x0 + 1, y0 + 1) * ax) * ay;
}

// Pressure falls off over the last fadeWidth master pixels inside the foreground's edge.
double pressureAt(const SyntheticPrint& print, double fadeWidth, double x, double y)
{
    const double rho = std::sqrt(print.foreground.normalisedRadiusSquared(x, y));
    // Depth is measured against the shorter radius. With radii 160 and 235, rho = 0.95 gives 8
    // pixels, which is half pressure for a fadeWidth of 16; beyond the edge it is negative and
    // clamps to 0.
    const double inside = (1 - rho) * std::min(print.foreground.radiusX, print.foreground.radiusY);
    if (fadeWidth <= 0) return inside > 0 ? 1 : 0;
    return std::clamp(inside / fadeWidth, 0.0, 1.0);
}

// Roughly normal noise of unit deviation: the centred sum of four uniforms, scaled.
double noiseSample(SyntheticRandom& random)
{
    // Four uniforms have mean 2 and variance 4/12, hence the factor sqrt(3). The result stays
    // within about 3.46 either way, and each sample uses up four draws.
    double sum = 0;
    for (int i = 0; i < 4; ++i) sum += random.uniform();
    return (sum - 2) * std::sqrt(3.0);
}

} // namespace

void BlurInk(std::vector<double>& image, int width, int height, double sigma)
{
    if (sigma <= 0) return;
    const int radius = int(std::ceil(3 * sigma));
    std::vector<double> taps(size_t(2 * radius + 1));
    double total = 0;
    for (int i = -radius; i <= radius; ++i) total += taps[size_t(i + radius)] = std::exp(-0.5 * i * i / (sigma * sigma));
    // Taps that sum to 1 keep flat areas at their level.
    for (double& tap : taps) tap /= total;
    std::vector<double> pass(image.size());
    const auto run = [&](const std::vector<double>& from, std::vector<double>& to, bool alongX) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                double sum = 0;
                for (int i = -radius; i <= radius; ++i) {
                    // Past the border the edge pixel is repeated, so the image doesn't darken or
                    // lighten there.
                    const int sx = alongX ? std::clamp(x + i, 0, width - 1) : x;
                    const int sy = alongX ? y : std::clamp(y + i, 0, height - 1);
                    sum += taps[size_t(i + radius)] * from[size_t(sy) * size_t(width) + size_t(sx)];
                }
                to[size_t(y) * size_t(width) + size_t(x)] = sum;
            }
    };
    // Two one-dimensional passes equal the full Gaussian. The second buffer is needed because a
    // pass must not read pixels it has already blurred.
    run(image, pass, true);
    run(pass, image, false);
}

ImpressionMapping::ImpressionMapping(const SyntheticPrint& print, const ImpressionSettings& settings)
    : scale(settings.resolution / 500.0),
      cosine(std::cos(settings.rotationDegrees * std::numbers::pi / 180)),
      sine(std::sin(settings.rotationDegrees * std::numbers::pi / 180)),
      centreX(print.width * 0.5),
      centreY(print.height * 0.5),
      shiftX(settings.shiftX),
      shiftY(settings.shiftY)
{
}

// Rotates about the master's centre, then shifts, then scales, so shifts are in master pixels.
// With y down, a positive angle turns clockwise on screen.
void ImpressionMapping::map(double x, double y, double* outX, double* outY) const
{
    const double u = x - centreX;
    const double v = y - centreY;
    *outX = (cosine * u - sine * v + centreX + shiftX) * scale;
    *outY = (sine * u + cosine * v + centreY + shiftY) * scale;
}

// The exact inverse of map, with its steps undone in reverse order; a change to one needs the
// matching change in the other.
void ImpressionMapping::unmap(double x, double y, double* outX, double* outY) const
{
    const double u = x / scale - centreX - shiftX;
    const double v = y / scale - centreY - shiftY;
    *outX = cosine * u + sine * v + centreX;
    *outY = -sine * u + cosine * v + centreY;
}

int ImpressionMapping::mapDirection(int direction) const
{
    // Directions have 256 steps to a turn, so 90 degrees add 64: 250 becomes 314 and wraps to 58.
    // The mask also brings negative sums into range, -10 becoming 246.
    const double turn = std::atan2(sine, cosine) * 128 / std::numbers::pi;
    return int(std::lround(direction + turn)) & 0xFF;
}

Impression MakeImpression(const SyntheticPrint& print, const ImpressionSettings& settings)
{
    const ImpressionMapping mapping(print, settings);
    Impression impression;
    impression.resolution = settings.resolution;
    impression.width = scaledSize(print.width, settings.width, mapping.scale);
    impression.height = scaledSize(print.height, settings.height, mapping.scale);
    const size_t pixelCount = size_t(impression.width) * size_t(impression.height);

    std::vector<double> ink(pixelCount);
    // Works backwards from each output pixel to the master, so rotation and enlargement leave no
    // holes.
    for (int y = 0; y < impression.height; ++y)
        for (int x = 0; x < impression.width; ++x) {
            double mx = 0, my = 0;
            // Mapping works on continuous positions, with pixel centres at .5, while inkAt takes
            // pixel indices. At scale 2 without rotation or shift, pixel 0 has its centre at 0.5,
            // which maps to 0.25 and so to index -0.25.
            mapping.unmap(x + 0.5, y + 0.5, &mx, &my);
            mx -= 0.5;
            my -= 0.5;
            ink[size_t(y) * size_t(impression.width) + size_t(x)] =
                inkAt(print, mx, my) * pressureAt(print, settings.fadeWidth, mx, my);
        }
    // Flaws go in before the blur so that their edges soften with the ridges.
    DrawImpressionFlaws(ink, impression.width, impression.height, print, mapping, settings.flaws, settings.seed);
    BlurInk(ink, impression.width, impression.height, settings.blurSigma * mapping.scale);

    // The flaws use a generator of their own, so switching them on or off leaves the noise pattern
    // unchanged.
    SyntheticRandom random(settings.seed);
    impression.pixels.resize(pixelCount);
    for (size_t i = 0; i < pixelCount; ++i) {
        const double grey = settings.paperGrey - (settings.paperGrey - settings.ridgeGrey) * ink[i] +
                            settings.noiseSigma * noiseSample(random);
        // Clamped before the cast, since a grey of -3 would otherwise wrap to 253.
        impression.pixels[i] = uint8_t(std::lround(std::clamp(grey, 0.0, 255.0)));
    }

    const auto inside = [&](double x, double y) {
        return x >= 0 && y >= 0 && x < impression.width && y < impression.height;
    };
    // The truth goes forward through the same mapping as the pixels. A minutia is dropped only
    // when it falls outside the image; one lost in the fade or under a flaw is still listed.
    for (const MinutiaTruth& m : print.minutiae) {
        double x = 0, y = 0;
        mapping.map(m.x + 0.5, m.y + 0.5, &x, &y);
        if (!inside(x, y)) continue;
        impression.minutiae.push_back({int(std::floor(x)), int(std::floor(y)), m.type, mapping.mapDirection(m.direction)});
    }
    const auto mapPoints = [&](const std::vector<SingularTruth>& from, std::vector<SingularTruth>& to) {
        for (const SingularTruth& p : from) {
            SingularTruth mapped;
            mapping.map(p.x + 0.5, p.y + 0.5, &mapped.x, &mapped.y);
            // Back to pixel indices, keeping the fraction that minutiae lose to floor. The bounds
            // are tested after this, so a point mapped to 0.3 becomes -0.2 and is dropped.
            mapped.x -= 0.5;
            mapped.y -= 0.5;
            if (inside(mapped.x, mapped.y)) to.push_back(mapped);
        }
    };
    mapPoints(print.cores, impression.cores);
    mapPoints(print.deltas, impression.deltas);
    return impression;
}

} // namespace ytest
