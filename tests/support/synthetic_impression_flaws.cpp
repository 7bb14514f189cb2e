// Broken ridges, smudges, uneven pressure and scratches on an impression's ink. Sizes are
// in master pixels (scaled to the impression), counts grow with the print's area, and
// every flaw lies on the print's foreground except the scratches, which cross it.
#include "synthetic_impression_flaws.h"
#include "synthetic_random.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ytest {

namespace {

constexpr double twoPi = 2 * std::numbers::pi;

class InkCanvas {
public:
    InkCanvas(std::vector<double>& ink, int width, int height) : ink_(ink), width_(width), height_(height) {}

    // Calls paint(ink, distance) on every pixel whose centre lies within reach of the
    // segment (x0, y0)-(x1, y1), with its distance to it; a point when both ends agree.
    template <class Paint>
    void aroundSegment(double x0, double y0, double x1, double y1, double reach, Paint paint)
    {
        const int left = std::max(0, int(std::floor(std::min(x0, x1) - reach)));
        const int right = std::min(width_ - 1, int(std::ceil(std::max(x0, x1) + reach)));
        const int top = std::max(0, int(std::floor(std::min(y0, y1) - reach)));
        const int bottom = std::min(height_ - 1, int(std::ceil(std::max(y0, y1) + reach)));
        const double dx = x1 - x0, dy = y1 - y0;
        const double lengthSquared = dx * dx + dy * dy;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) {
                const double px = x + 0.5 - x0, py = y + 0.5 - y0;
                const double t = lengthSquared > 0 ? std::clamp((px * dx + py * dy) / lengthSquared, 0.0, 1.0) : 0.0;
                const double distance = std::hypot(px - t * dx, py - t * dy);
                if (distance <= reach) paint(ink_[size_t(y) * size_t(width_) + size_t(x)], distance);
            }
    }

private:
    std::vector<double>& ink_;
    int width_;
    int height_;
};

// 1 up to the inner radius, falling smoothly to 0 at the outer one.
double softDisc(double distance, double inner, double outer)
{
    if (distance <= inner) return 1;
    if (distance >= outer) return 0;
    const double t = (outer - distance) / (outer - inner);
    return t * t * (3 - 2 * t);
}

struct FlawPainter {
    const SyntheticPrint& print;
    const ImpressionMapping& mapping;
    InkCanvas canvas;
    SyntheticRandom random;
    int width;
    int height;

    double between(double low, double high) { return low + (high - low) * random.uniform(); }

    // A uniform point of the master's foreground at least margin pixels inside its edge.
    void foregroundPoint(double margin, double* x, double* y)
    {
        const Ellipse& e = print.foreground;
        for (;;) {
            *x = between(e.centreX - e.radiusX, e.centreX + e.radiusX);
            *y = between(e.centreY - e.radiusY, e.centreY + e.radiusY);
            const double depth = (1 - std::sqrt(e.normalisedRadiusSquared(*x, *y))) * std::min(e.radiusX, e.radiusY);
            if (depth >= margin) return;
        }
    }

    int countFor(double strength, double masterPixelsPerFlaw)
    {
        const double area = std::numbers::pi * print.foreground.radiusX * print.foreground.radiusY;
        return int(std::lround(strength * area / masterPixelsPerFlaw));
    }

    // Dry skin and pores: about one gap every 50 pixels of ridge at full strength, each
    // wide enough to cut a ridge through.
    void ridgeBreaks(double strength)
    {
        const int count = countFor(strength, 500);
        for (int i = 0; i < count; ++i) {
            double mx = 0, my = 0;
            for (int tries = 0; tries < 10; ++tries) {
                foregroundPoint(0, &mx, &my);
                if (print.at(int(mx), int(my)) == 0) break;
            }
            double x = 0, y = 0;
            mapping.map(mx, my, &x, &y);
            const double radius = between(2.5, 5) * mapping.scale;
            canvas.aroundSegment(x, y, x, y, radius, [&](double& ink, double d) {
                ink *= 1 - softDisc(d, radius * 0.6, radius);
            });
        }
    }

    // Wet or greasy patches: ink spreads over ridges and valleys alike, leaving the ridges
    // faintly visible through it.
    void smudges(double strength)
    {
        const int count = countFor(strength, 12000);
        for (int i = 0; i < count; ++i) {
            double mx = 0, my = 0;
            const double radius = between(5, 15);
            foregroundPoint(radius, &mx, &my);
            double x = 0, y = 0;
            mapping.map(mx, my, &x, &y);
            const double scaled = radius * mapping.scale;
            const double level = between(0.4, 0.7);
            canvas.aroundSegment(x, y, x, y, scaled, [&](double& ink, double d) {
                ink = std::max(ink, level * softDisc(d, scaled * 0.5, scaled));
            });
        }
    }

    // Light lines where the platen is worn, dark ones where dirt lies on it.
    void scratches(double strength)
    {
        const int count = int(std::lround(strength * 8));
        for (int i = 0; i < count; ++i) {
            double mx = 0, my = 0;
            foregroundPoint(0, &mx, &my);
            const double angle = between(0, twoPi);
            const double half = between(30, 110);
            double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            mapping.map(mx - half * std::cos(angle), my - half * std::sin(angle), &x0, &y0);
            mapping.map(mx + half * std::cos(angle), my + half * std::sin(angle), &x1, &y1);
            const double halfWidth = between(0.5, 1.2) * mapping.scale;
            const bool light = random.chance(65);
            canvas.aroundSegment(x0, y0, x1, y1, halfWidth + 0.7, [&](double& ink, double d) {
                const double cover = softDisc(d, halfWidth, halfWidth + 0.7);
                ink = light ? ink * (1 - cover) : std::max(ink, 0.85 * cover);
            });
        }
    }

    // A slowly varying pressure field in [-1, 1] (waves of 120-260 master pixels): the
    // ink, slightly blurred so that its level sets are ridges of every width, is cut at a
    // level that moves with the pressure, and fades where the pressure is light.
    void unevenPressure(std::vector<double>& ink, double strength)
    {
        struct Wave {
            double fx, fy, phase;
        };
        Wave waves[4];
        for (Wave& wave : waves) {
            const double angle = between(0, twoPi);
            const double length = between(120, 260) * mapping.scale;
            wave = {std::cos(angle) * twoPi / length, std::sin(angle) * twoPi / length, between(0, twoPi)};
        }
        BlurInk(ink, width, height, 1.0 * mapping.scale);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                double field = 0;
                for (const Wave& wave : waves) field += std::cos(wave.fx * x + wave.fy * y + wave.phase);
                field = std::clamp(field * 0.4, -1.0, 1.0);
                double& value = ink[size_t(y) * size_t(width) + size_t(x)];
                // Steep enough that paper stays paper and full ink stays full ink.
                const double cut = std::clamp((value - 0.5 + 0.35 * strength * field) * 4 + 0.5, 0.0, 1.0);
                value = cut * (1 - 0.5 * strength * std::max(0.0, -field));
            }
    }
};

} // namespace

void DrawImpressionFlaws(std::vector<double>& ink, int width, int height, const SyntheticPrint& print,
                         const ImpressionMapping& mapping, const ImpressionFlaws& flaws, uint64_t seed)
{
    FlawPainter painter{print, mapping, InkCanvas(ink, width, height),
                        SyntheticRandom(seed ^ 0xF1A3'5C0D'E5A1'7B39ull), width, height};
    if (flaws.unevenPressure > 0) painter.unevenPressure(ink, flaws.unevenPressure);
    if (flaws.ridgeBreaks > 0) painter.ridgeBreaks(flaws.ridgeBreaks);
    if (flaws.smudges > 0) painter.smudges(flaws.smudges);
    if (flaws.scratches > 0) painter.scratches(flaws.scratches);
}

} // namespace ytest
