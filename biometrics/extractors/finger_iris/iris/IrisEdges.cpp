#include "biometrics/extractors/finger_iris/iris/IrisEdges.h"

#include "biometrics/extractors/finger_iris/iris/IrisSmoothing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace y::iris {
namespace {

constexpr float edgeScale = 5.0f;
constexpr float seedStrength = 0.15f;
constexpr float growStrength = 0.12f;
constexpr double suppressionDistance = 1.3;


void NormaliseMagnitudes(FloatImage& magnitude)
{
    const auto [low, high] = std::minmax_element(magnitude.pixels.begin(), magnitude.pixels.end());
    const float gmin = *low, range = *high - *low;
    if (!(range > 0))
        return; // one level: nothing to scale, and no division by zero
    for (float& g : magnitude.pixels)
        g = static_cast<float>(std::pow((g - gmin) / range, 1.0 / 1.2));
}

FloatImage SuppressNonMaxima(const FloatImage& magnitude, const FloatImage& direction)
{
    FloatImage kept(magnitude.width, magnitude.height, 0.0f);
    for (int y = 2; y < magnitude.height - 2; ++y)
        for (int x = 2; x < magnitude.width - 2; ++x) {
            const double e = std::round(direction.at(x, y)) * std::numbers::pi / 180.0;
            const double dx = suppressionDistance * std::cos(e), dy = suppressionDistance * std::sin(e);
            const float g = magnitude.at(x, y);
            if (g > static_cast<float>(SampleBilinear(magnitude, x + dx, y - dy)) &&
                g > static_cast<float>(SampleBilinear(magnitude, x - dx, y + dy)))
                kept.at(x, y) = g;
        }
    return kept;
}

} // namespace

ByteImage TraceHysteresis(const FloatImage& source, float high, float low)
{
    FloatImage strength = source;
    const int w = strength.width, h = strength.height;
    for (int x = 0; x < w; ++x) {
        strength.at(x, 0) = 0;
        strength.at(x, h - 1) = 0;
    }
    for (int y = 0; y < h; ++y) {
        strength.at(0, y) = 0;
        strength.at(w - 1, y) = 0;
    }
    ByteImage traced(w, h, 0);
    std::vector<std::pair<int, int>> stack;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (strength.at(x, y) <= high || traced.at(x, y))
                continue;
            traced.at(x, y) = 255;
            stack.emplace_back(x, y);
            while (!stack.empty()) {
                const auto [px, py] = stack.back();
                stack.pop_back();
                for (int ny = std::max(py - 1, 0); ny <= std::min(py + 1, h - 1); ++ny)
                    for (int nx = std::max(px - 1, 0); nx <= std::min(px + 1, w - 1); ++nx)
                        if (!traced.at(nx, ny) && strength.at(nx, ny) > low) {
                            traced.at(nx, ny) = 255;
                            stack.emplace_back(nx, ny);
                        }
            }
        }
    return traced;
}

IrisEdges DetectIrisEdges(const ByteImage& image)
{
    const int w = image.width, h = image.height;
    const FloatImage p = SmoothAtScale(image, edgeScale);
    IrisEdges result{ByteImage(w, h, 0), FloatImage(w, h, 0.0f), FloatImage(w, h, 0.0f), FloatImage(w, h, 0.0f)};
    FloatImage magnitude(w, h, 0.0f);
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) {
            const float d1 = p.at(x + 1, y - 1) - p.at(x - 1, y + 1);
            const float d2 = p.at(x + 1, y + 1) - p.at(x - 1, y - 1);
            const float gx = (p.at(x + 1, y) - p.at(x - 1, y)) + 0.5f * (d1 + d2);
            const float gy = (p.at(x, y + 1) - p.at(x, y - 1)) + 0.5f * (d2 - d1);
            if (gx == 0.0f)
                continue;
            magnitude.at(x, y) = std::sqrt(gx * gx + gy * gy);
            const double theta = std::atan2(-double(gy), double(gx));
            result.theta.at(x, y) = static_cast<float>(theta);
            result.direction.at(x, y) = static_cast<float>((theta < 0 ? theta + std::numbers::pi : theta) * 180.0 / std::numbers::pi);
            result.gx.at(x, y) = gx;
        }
    NormaliseMagnitudes(magnitude);
    result.edges = TraceHysteresis(SuppressNonMaxima(magnitude, result.direction), seedStrength, growStrength);
    return result;
}

} // namespace y::iris
