// The master print: the orientation model, the ridges grown by an iterated Gabor filter
// and their binarisation.
#include "synthetic_print_truth.h"
#include "synthetic_prints.h"
#include "synthetic_random.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <utility>

namespace ytest {

namespace {

constexpr double pi = std::numbers::pi;

// Orientation bins of the filter bank, over a half turn.
constexpr int orientationBins = 64;
// How many times the filter runs over the growing pattern.
constexpr int growthIterations = 16;
// Each pass amplifies what fits the filter and clips it, so that stripes settle at full
// contrast and everything else dies out.
constexpr float growthGain = 1.8f;
// The share of foreground pixels that start as a seed of ridge or valley; fewer seeds
// grow longer unbroken ridges.
constexpr double seedDensity = 0.001;

double halfTurnModulo(double angle)
{
    double result = std::fmod(angle, pi);
    if (result < 0) result += pi;
    return result >= pi ? 0 : result;
}

// The cores and deltas of a pattern, placed about the print's centre with a little seeded
// jitter, and the orientation far from them.
struct PoleLayout {
    std::vector<SingularTruth> cores;
    std::vector<SingularTruth> deltas;
};

PoleLayout layoutFor(const PrintSettings& settings, SyntheticRandom& random)
{
    const double w = settings.width;
    const double h = settings.height;
    const auto jitter = [&](double spread) { return (random.uniform() * 2 - 1) * spread; };
    PoleLayout layout;
    switch (settings.pattern) {
    case PrintPattern::Arch:
        break;
    case PrintPattern::Loop:
        layout.cores.push_back({w * 0.5 + jitter(w * 0.04), h * 0.42 + jitter(h * 0.04)});
        layout.deltas.push_back({w * 0.28 + jitter(w * 0.04), h * 0.72 + jitter(h * 0.04)});
        break;
    case PrintPattern::Whorl: {
        const double cx = w * 0.5 + jitter(w * 0.03);
        const double cy = h * 0.45 + jitter(h * 0.03);
        layout.cores.push_back({cx - w * 0.03, cy - h * 0.035});
        layout.cores.push_back({cx + w * 0.03, cy + h * 0.035});
        layout.deltas.push_back({w * 0.2 + jitter(w * 0.03), h * 0.74 + jitter(h * 0.03)});
        layout.deltas.push_back({w * 0.8 + jitter(w * 0.03), h * 0.74 + jitter(h * 0.03)});
        break;
    }
    }
    return layout;
}

// The zero-pole model: half the sum of the angles seen from the deltas less half the sum
// of the angles seen from the cores. An arch has no poles; its ridges bow upwards over a
// bump that flattens towards the bottom.
std::vector<float> orientationField(const PrintSettings& settings, const PoleLayout& layout)
{
    const int w = settings.width;
    const int h = settings.height;
    std::vector<float> field(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double angle = 0;
            if (settings.pattern == PrintPattern::Arch) {
                const double u = (x - w * 0.5) / (w * 0.22);
                const double height = 1.6 * std::max(0.0, 1.0 - double(y) / h);
                angle = std::atan(-height * u * std::exp(-u * u));
            } else {
                for (const SingularTruth& core : layout.cores) angle += 0.5 * std::atan2(y - core.y, x - core.x);
                for (const SingularTruth& delta : layout.deltas) angle -= 0.5 * std::atan2(y - delta.y, x - delta.x);
            }
            field[size_t(y) * size_t(w) + size_t(x)] = float(halfTurnModulo(angle));
        }
    return field;
}

// A bank of oriented Gabor kernels, zero mean, scaled so that stripes of the period along
// their orientation pass with gain 1.
class GaborBank {
public:
    // Kernel rows are stored this wide, zero beyond the kernel, so that every row is
    // summed the same way whatever the period.
    static constexpr int maxSide = 16;

    explicit GaborBank(double period)
        : radius_(std::min(int(std::lround(period * 0.6)), (maxSide - 1) / 2)), side_(2 * radius_ + 1)
    {
        const double sigmaAlong = period * 0.65;
        const double sigmaAcross = period * 0.33;
        kernels_.assign(size_t(orientationBins) * size_t(side_) * maxSide, 0.0f);
        for (int bin = 0; bin < orientationBins; ++bin) {
            const double theta = pi * bin / orientationBins;
            const double c = std::cos(theta);
            const double s = std::sin(theta);
            std::vector<double> envelope(size_t(side_) * size_t(side_));
            std::vector<double> wave(envelope.size());
            double envelopeSum = 0;
            double envelopeWave = 0;
            for (int dy = -radius_; dy <= radius_; ++dy)
                for (int dx = -radius_; dx <= radius_; ++dx) {
                    const double along = dx * c + dy * s;
                    const double across = -dx * s + dy * c;
                    const size_t i = size_t(dy + radius_) * size_t(side_) + size_t(dx + radius_);
                    envelope[i] = std::exp(-0.5 * (along * along / (sigmaAlong * sigmaAlong) +
                                                   across * across / (sigmaAcross * sigmaAcross)));
                    wave[i] = std::cos(2 * pi * across / period);
                    envelopeSum += envelope[i];
                    envelopeWave += envelope[i] * wave[i];
                }
            const double dc = envelopeWave / envelopeSum;
            double response = 0;
            for (size_t i = 0; i < envelope.size(); ++i) response += envelope[i] * (wave[i] - dc) * wave[i];
            float* kernel = &kernels_[size_t(bin) * size_t(side_) * maxSide];
            for (int ky = 0; ky < side_; ++ky)
                for (int kx = 0; kx < side_; ++kx) {
                    const size_t i = size_t(ky) * size_t(side_) + size_t(kx);
                    kernel[size_t(ky) * maxSide + size_t(kx)] = float(envelope[i] * (wave[i] - dc) / response);
                }
        }
    }

    int radius() const { return radius_; }
    int side() const { return side_; }
    const float* kernel(int bin) const { return &kernels_[size_t(bin) * size_t(side_) * maxSide]; }

private:
    int radius_;
    int side_;
    std::vector<float> kernels_;
};

int binOf(float orientation)
{
    const int bin = int(std::lround(orientation * orientationBins / pi));
    return bin % orientationBins;
}

// The ridges grown from sparse seeded noise in the foreground: a float field in -1..1,
// ridges negative, kept in a frame of zeros as wide as the filter so that no read leaves it.
std::vector<uint8_t> growRidges(const PrintSettings& settings, const std::vector<float>& orientation,
                                const Ellipse& foreground, SyntheticRandom& random)
{
    const int w = settings.width;
    const int h = settings.height;
    const GaborBank bank(settings.ridgePeriod);
    const int r = bank.radius();
    // Rows are read GaborBank::maxSide wide from x - r.
    const int paddedWidth = w + r + GaborBank::maxSide;
    const size_t paddedSize = size_t(paddedWidth) * size_t(h + 2 * r);
    std::vector<float> field(paddedSize, 0.0f);
    std::vector<float> next(paddedSize, 0.0f);
    const auto padded = [&](int x, int y) { return size_t(y + r) * size_t(paddedWidth) + size_t(x + r); };

    // The foreground's pixels with their filter, row by row.
    struct Span {
        int y, x0, x1;
    };
    std::vector<Span> spans;
    for (int y = 0; y < h; ++y) {
        int x0 = -1, x1 = -1;
        for (int x = 0; x < w; ++x)
            if (foreground.normalisedRadiusSquared(x, y) < 1) {
                if (x0 < 0) x0 = x;
                x1 = x + 1;
            }
        if (x0 >= 0) spans.push_back({y, x0, x1});
    }
    for (const Span& span : spans)
        for (int x = span.x0; x < span.x1; ++x)
            if (random.uniform() < seedDensity) field[padded(x, span.y)] = random.uniform() < 0.5 ? -1.0f : 1.0f;

    for (int iteration = 0; iteration < growthIterations; ++iteration) {
        for (const Span& span : spans)
            for (int x = span.x0; x < span.x1; ++x) {
                const float* kernel = bank.kernel(binOf(orientation[size_t(span.y) * size_t(w) + size_t(x)]));
                // One partial sum per kernel column, added up at the end: a fixed
                // order that vectorises.
                std::array<float, GaborBank::maxSide> lanes{};
                for (int ky = 0; ky < bank.side(); ++ky) {
                    const float* source = &field[padded(x - r, span.y - r + ky)];
                    const float* taps = kernel + size_t(ky) * GaborBank::maxSide;
                    for (int kx = 0; kx < GaborBank::maxSide; ++kx) lanes[kx] += taps[kx] * source[kx];
                }
                float sum = 0;
                for (float lane : lanes) sum += lane;
                next[padded(x, span.y)] = std::clamp(sum * growthGain, -1.0f, 1.0f);
            }
        std::swap(field, next);
    }

    std::vector<uint8_t> master(size_t(w) * size_t(h), 255);
    for (const Span& span : spans)
        for (int x = span.x0; x < span.x1; ++x)
            if (field[padded(x, span.y)] < 0) master[size_t(span.y) * size_t(w) + size_t(x)] = 0;
    return master;
}

} // namespace

double Ellipse::normalisedRadiusSquared(double x, double y) const
{
    const double u = (x - centreX) / radiusX;
    const double v = (y - centreY) / radiusY;
    return u * u + v * v;
}

SyntheticPrint MakeSyntheticPrint(const PrintSettings& settings)
{
    SyntheticRandom random(settings.seed);
    SyntheticPrint print;
    print.settings = settings;
    print.width = settings.width;
    print.height = settings.height;
    print.foreground = {settings.width * 0.5, settings.height * 0.5, settings.width * 0.4, settings.height * 0.47};
    const PoleLayout layout = layoutFor(settings, random);
    print.cores = layout.cores;
    print.deltas = layout.deltas;
    print.orientation = orientationField(settings, layout);
    print.master = growRidges(settings, print.orientation, print.foreground, random);
    print.minutiae = FindMinutiaTruth(print);
    return print;
}

const SyntheticPrint& SharedSyntheticPrint(PrintPattern pattern, uint64_t seed)
{
    static std::mutex mutex;
    static std::map<std::pair<int, uint64_t>, std::unique_ptr<SyntheticPrint>> made;
    const std::lock_guard lock(mutex);
    std::unique_ptr<SyntheticPrint>& slot = made[{int(pattern), seed}];
    if (!slot) {
        PrintSettings settings;
        settings.pattern = pattern;
        settings.seed = seed;
        slot = std::make_unique<SyntheticPrint>(MakeSyntheticPrint(settings));
    }
    return *slot;
}

uint64_t Checksum(const SyntheticPrint& print)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    const auto add = [&](uint64_t value) {
        hash ^= value;
        hash *= 0x100000001B3ull;
    };
    for (uint8_t pixel : print.master) add(pixel);
    for (const MinutiaTruth& m : print.minutiae) {
        add(uint64_t(m.x));
        add(uint64_t(m.y));
        add(uint64_t(m.type));
        add(uint64_t(m.direction));
    }
    return hash;
}

} // namespace ytest
