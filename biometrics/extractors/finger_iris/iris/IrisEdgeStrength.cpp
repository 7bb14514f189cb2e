#include "biometrics/extractors/finger_iris/iris/IrisEdgeStrength.h"

#include "biometrics/extractors/finger_iris/iris/FindIrisCircles.h"
#include "biometrics/extractors/finger_iris/iris/IrisSmoothing.h"

#include <algorithm>
#include <cmath>

namespace y::iris {
namespace {

constexpr float leastMagnitude = 0.001f;

struct Threshold {
    bool found = false;
    double level = 0, spread = 0;
};

double Sigmoid(double z) { return 1.0 / (1.0 + std::exp(-z)); }

// The split of the magnitude histogram that best separates weak from strong edges,
// weighting the strong class heavily (w0 w1^3 (mu1 - mu0)^2).
Threshold SplitMagnitudes(const FloatImage& a, int margin)
{
    std::vector<float> inside;
    for (int y = margin + 1; y < a.height - margin - 1; ++y)
        for (int x = margin + 1; x < a.width - margin - 1; ++x)
            inside.push_back(a.at(x, y));
    if (inside.empty())
        return {};
    const auto [low, high] = std::minmax_element(inside.begin(), inside.end());
    const double amin = *low, range = double(*high) - *low;
    if (!(range > 0))
        return {};
    const double total = double(inside.size());
    const int bins = std::max(2, int(std::floor(std::sqrt(total) + 0.5)));
    std::vector<double> histogram(size_t(bins), 0.0);
    for (float v : inside)
        histogram[size_t(std::floor(0.5 + (bins - 1) * (v - amin) / range))] += 1.0 / total;
    double best = -1, bestSpread = 0;
    int bestSplit = -1;
    double w0 = 0, sum0 = 0, sumAll = 0;
    for (int j = 0; j < bins; ++j)
        sumAll += j * histogram[size_t(j)];
    for (int j = 0; j + 1 < bins; ++j) {
        w0 += histogram[size_t(j)];
        sum0 += j * histogram[size_t(j)];
        const double w1 = 1 - w0;
        const double mu0 = w0 <= 0.5 / total ? j / 2.0 : sum0 / w0;
        const double mu1 = w1 <= 0.5 / total ? j + (bins - j) / 2.0 : (sumAll - sum0) / w1;
        if (!(mu0 < mu1))
            continue;
        const double criterion = w0 * w1 * w1 * w1 * (mu1 - mu0) * (mu1 - mu0);
        if (criterion > best) {
            best = criterion;
            bestSplit = j;
            bestSpread = std::sqrt(std::max(0.0, w0 * w1)) * (mu1 - mu0);
        }
    }
    if (bestSplit < 0 || !(bestSpread > 0))
        return {};
    return {true, amin + (bestSplit + 0.5) / (bins - 1) * range, bestSpread};
}

} // namespace

FloatImage EdgeStrength(const FloatImage& image, float gain, int margin, float scale, bool recompute,
                        GradientDirections& directions)
{
    const int w = image.width, h = image.height;
    FloatImage a(w, h, 0.0f);
    if (recompute)
        directions = {FloatImage(w, h, 0.0f), FloatImage(w, h, 0.0f)};
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) {
            const float fx = 0.5f * (image.at(x + 1, y) - image.at(x - 1, y));
            const float fy = 0.5f * (image.at(x, y + 1) - image.at(x, y - 1));
            float magnitude = std::sqrt(fx * fx + fy * fy);
            if (recompute) {
                if (magnitude < leastMagnitude) {
                    magnitude = 0;
                } else {
                    directions.ux.at(x, y) = fx / magnitude;
                    directions.uy.at(x, y) = fy / magnitude;
                }
            }
            a.at(x, y) = magnitude;
        }
    const Threshold t = SplitMagnitudes(a, margin);
    if (t.found) {
        const double offset = Sigmoid(-t.level * gain / t.spread);
        for (int y = 1; y < h - 1; ++y)
            for (int x = 1; x < w - 1; ++x)
                a.at(x, y) = static_cast<float>(Sigmoid((a.at(x, y) - t.level) * gain / t.spread) - offset);
    }
    return SmoothAtScale(a, scale);
}

ByteImage RefinementMask(ByteImage& image)
{
    return DilateMarks(FillHighlights(image, 220, 1, 16), 2);
}

} // namespace y::iris
