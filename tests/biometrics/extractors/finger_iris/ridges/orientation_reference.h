// Plain references of the orientation field: every window's gradient moments summed
// afresh, and orientation images rendered from a zero-pole model.
#pragma once

#include "biometrics/extractors/finger_iris/ridges/RidgeAngles.h"
#include "biometrics/extractors/finger_iris/ridges/RidgeGradient.h"
#include "row_images.h"

#include <cmath>
#include <vector>

namespace ytest {

inline y::ridges::GradientMoments naiveMoments(const TestRows& grey, int x0, int y0, int x1, int y1)
{
    y::ridges::GradientMoments m;
    for (int y = std::max(1, y0); y < std::min(grey.h() - 1, y1); ++y)
        for (int x = std::max(1, x0); x < std::min(grey.w() - 1, x1); ++x) m.add(y::ridges::GradientAt(grey.rows(), x, y));
    return m;
}

inline int64_t roundedMean(int64_t s, int64_t n) { return (s + n / 2) / n; }

// A pole of the zero-pole model: weight 0.5 for a core, -0.5 for a delta, 1 for a
// double core.
struct ModelPole {
    double x;
    double y;
    double weight;
};

inline double modelAngle(const std::vector<ModelPole>& poles, double x, double y)
{
    double angle = 0;
    for (const ModelPole& p : poles) angle += p.weight * std::atan2(y - p.y, x - p.x);
    angle = std::fmod(angle, M_PI);
    return angle < 0 ? angle + M_PI : angle;
}

inline uint8_t orientationByte(double radians) { return uint8_t(std::lround(radians * 128 / M_PI) % 128); }

// The model's orientation per pixel, and per block sampled at the block's centre.
inline TestRows renderPixelOrientations(const std::vector<ModelPole>& poles, int w, int h)
{
    TestRows out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.at(x, y) = orientationByte(modelAngle(poles, x, y));
    return out;
}

inline TestRows renderBlockOrientations(const std::vector<ModelPole>& poles, int bw, int bh, int blockSize)
{
    TestRows out(bw, bh);
    for (int by = 0; by < bh; ++by)
        for (int bx = 0; bx < bw; ++bx)
            out.at(bx, by) = orientationByte(modelAngle(poles, blockSize * bx + blockSize / 2.0, blockSize * by + blockSize / 2.0));
    return out;
}

} // namespace ytest
