/*
 * Renders a grey eye from a spec: MakeSyntheticEye draws the fibres, averages Shade over sub-pixel
 * points into a float image, stamps the highlight, then blurs, adds noise and rounds to bytes.
 * PupilRadiusAt gives both the drawn pupil edge and the radius callers can ask for, so the two
 * agree. One generator supplies the fibres first and then, by default, the noise, so adding or
 * reordering a draw changes the image a seed gives.
 */
#include "support/synthetic_eyes.h"

#include "support/synthetic_random.h"

#include <algorithm>
#include <cmath>

namespace ytest {
namespace {

constexpr double pi = 3.14159265358979323846;

struct Fibre {
    double frequency, phase, amplitude, twist;
};

// The grey level at a point, before blur and noise.
double Shade(const SyntheticEyeSpec& e, const std::vector<Fibre>& fibres, double x, double y)
{
    // The lid is tested first so that it covers pupil, iris and sclera alike. With the default
    // iris its edge is at y = 87 above the centre and at y = 97 fifty pixels to either side.
    if (e.eyelid) {
        const double lidY = e.irisY - 0.6 * e.irisRadius + 0.004 * (x - e.irisX) * (x - e.irisX);
        if (y < lidY)
            return 150;
    }
    const double px = x - e.pupilX, py = e.pupilY - y;
    // Beyond the iris and the pupil's longest axis: sclera, without the angle's cost.
    if (std::hypot(x - e.irisX, y - e.irisY) > e.irisRadius &&
        std::hypot(px, py) > e.pupilRadius * std::max(1.0, e.pupilAxisRatio))
        return 200;
    const double a = std::atan2(py, px);
    const double pupilR = PupilRadiusAt(e, a);
    const double textureAngle = a - e.rotation;
    const double d = std::hypot(px, py);
    if (d <= pupilR)
        return 30;
    if (std::hypot(x - e.irisX, y - e.irisY) > e.irisRadius)
        return 200;
    // Normalised radius between the pupil and the iris edge along this angle.
    const double t = std::clamp((d - pupilR) / std::max(1.0, e.irisRadius - pupilR), 0.0, 1.0);
    double v = 105;
    for (const Fibre& f : fibres)
        v += f.amplitude * std::sin(f.frequency * textureAngle + f.phase + f.twist * t);
    return v;
}

} // namespace

double PupilRadiusAt(const SyntheticEyeSpec& e, double a)
{
    // Polar form of an ellipse about its centre: radius 20 with ratio 1.5 gives 30 along the axis
    // and 20 across it.
    const double u = std::cos(a - e.pupilAxisAngle), v = std::sin(a - e.pupilAxisAngle);
    const double along = e.pupilRadius * e.pupilAxisRatio, across = e.pupilRadius;
    return 1.0 / std::sqrt(u * u / (along * along) + v * v / (across * across));
}

SyntheticEye MakeSyntheticEye(const SyntheticEyeSpec& spec)
{
    SyntheticRandom random(spec.seed);
    std::vector<Fibre> fibres;
    // The texture's contrast stays that of 12 fibres whatever their number.
    const double gain = std::sqrt(12.0 / spec.fibres);
    // Whole frequencies close the texture where atan2 jumps from pi to -pi. The braces fix the
    // order of the draws: frequency, phase, amplitude, twist.
    for (int i = 0; i < spec.fibres; ++i)
        fibres.push_back({double(random.between(8, 60)), random.uniform() * 2 * pi, gain * (2 + 4 * random.uniform()),
                          (random.uniform() - 0.5) * spec.twist});
    const int w = spec.width, h = spec.height, supersampling = spec.supersampling;
    std::vector<double> shade(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double sum = 0;
            // With 3 samples per axis the offsets are -1/3, 0 and 1/3, so integer coordinates are
            // pixel centres.
            for (int sy = 0; sy < supersampling; ++sy)
                for (int sx = 0; sx < supersampling; ++sx)
                    sum += Shade(spec, fibres, x + (sx + 0.5) / supersampling - 0.5, y + (sy + 0.5) / supersampling - 0.5);
            shade[size_t(y) * size_t(w) + size_t(x)] = sum / (supersampling * supersampling);
        }
    if (spec.highlight) {
        const double hx = spec.pupilX + 0.4 * spec.pupilRadius, hy = spec.pupilY - 0.4 * spec.pupilRadius;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (std::hypot(x - hx, y - hy) <= 4)
                    shade[size_t(y) * size_t(w) + size_t(x)] = 250;
    }
    SyntheticRandom ownNoise(spec.noiseSeed);
    // A separate seed gives the same eye under different noise.
    SyntheticRandom& noise = spec.noiseSeed != 0 ? ownNoise : random;
    SyntheticEye eye{spec, std::vector<uint8_t>(shade.size())};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double sum = 0;
            int n = 0;
            // The window shrinks at the border, so in a large enough image n is 4 in a corner and
            // 9 inside.
            for (int ny = std::max(0, y - 1); ny <= std::min(h - 1, y + 1); ++ny)
                for (int nx = std::max(0, x - 1); nx <= std::min(w - 1, x + 1); ++nx, ++n)
                    sum += shade[size_t(ny) * size_t(w) + size_t(nx)];
            const double noisy = sum / n + double(noise.between(-spec.noise, spec.noise));
            eye.pixels[size_t(y) * size_t(w) + size_t(x)] = uint8_t(std::clamp(std::floor(noisy + 0.5), 0.0, 255.0));
        }
    return eye;
}

SyntheticEyeSpec RandomEyeSpec(uint64_t seed)
{
    // Scrambled so that these draws don't start from the seed MakeSyntheticEye uses for the
    // fibres.
    SyntheticRandom random(seed * 7919 + 11);
    SyntheticEyeSpec spec;
    spec.seed = seed;
    spec.pupilRadius = double(random.between(12, 30));
    // Drawn after the pupil, whose radius sets the lower bound: 25 gives 50 to 70, 12 gives 40 to
    // 70.
    spec.irisRadius = double(random.between(std::max<int64_t>(40, int64_t(2 * spec.pupilRadius)), 70));
    spec.irisX = 160 + double(random.between(-20, 20));
    spec.irisY = 120 + double(random.between(-12, 12));
    spec.pupilX = spec.irisX + double(random.between(-4, 4));
    spec.pupilY = spec.irisY + double(random.between(-3, 3));
    return spec;
}

} // namespace ytest
