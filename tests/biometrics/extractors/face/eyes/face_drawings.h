// Test and benchmark helpers: drawn faces and eyes as packed 8-bit pixels. Shapes are
// anti-aliased by sampling each pixel 2 x 2 times, so that turning them keeps them
// smooth.
#pragma once

#include "biometrics/extractors/face/YFaceDetection.h"

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace ytest {

// The level at (u, v), in the drawing's own coordinates.
using Drawing = std::function<int(double u, double v)>;

// width x height packed pixels of the drawing turned by roll degrees (clockwise on
// screen) about (centerX, centerY): the drawing's point (u, v) lands at
// centre + R(roll)(u, v).
inline std::vector<YByte> drawnPixels(YUInt32 width, YUInt32 height, double centerX, double centerY, double roll,
                                      const Drawing& drawing)
{
    const double t = roll * std::numbers::pi / 180;
    const double cs = std::cos(t);
    const double sn = std::sin(t);
    std::vector<YByte> pixels(size_t(width) * height);
    for (YUInt32 y = 0; y < height; ++y) {
        for (YUInt32 x = 0; x < width; ++x) {
            double sum = 0;
            for (int i = 0; i < 2; ++i) {
                for (int j = 0; j < 2; ++j) {
                    const double dx = x + (j + 0.5) / 2 - 0.5 - centerX;
                    const double dy = y + (i + 0.5) / 2 - 0.5 - centerY;
                    sum += drawing(cs * dx + sn * dy, -sn * dx + cs * dy);
                }
            }
            pixels[size_t(y) * width + x] = YByte(std::lround(sum / 4));
        }
    }
    return pixels;
}

inline bool insideDisc(double u, double v, double cu, double cv, double radius)
{
    return (u - cu) * (u - cu) + (v - cv) * (v - cv) <= radius * radius;
}

// A face symmetric about its vertical axis, its box side s centred on (0, 0): a lighter
// oval on a grey ground, dark eyes at the box's quarter points, brows, a nose and a
// mouth.
inline Drawing symmetricFace(double s)
{
    return [s](double u, double v) {
        const double au = std::abs(u);
        if (insideDisc(au, v, s / 4, -s / 4, 0.06 * s)) return 40;
        if (au > 0.12 * s && au < 0.36 * s && std::abs(v + 0.37 * s) < 0.025 * s) return 80;
        if (au < 0.03 * s && v > -0.1 * s && v < 0.12 * s) return 135;
        if (au < 0.15 * s && std::abs(v - 0.25 * s) < 0.03 * s) return 70;
        if ((u / (0.45 * s)) * (u / (0.45 * s)) + (v / (0.6 * s)) * (v / (0.6 * s)) <= 1) return 170;
        return 110;
    };
}

// Dark discs of the radius at the two points on an even grey ground.
inline Drawing twoDiscs(double firstU, double firstV, double secondU, double secondV, double radius)
{
    return [=](double u, double v) {
        if (insideDisc(u, v, firstU, firstV, radius) || insideDisc(u, v, secondU, secondV, radius)) return 30;
        return 160;
    };
}

inline YDetectedFace faceBox(YInt32 x, YInt32 y, YInt32 side, YInt16 roll = 0)
{
    YDetectedFace face{};
    face.Rectangle = {x, y, side, side};
    face.Rotation.Roll = roll;
    face.Confidence = 80;
    return face;
}

} // namespace ytest
