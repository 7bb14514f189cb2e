/*
 * Derives a square face box from two eye points, so that later steps have a region when no face
 * was detected. The eye distance sets both the size and the offset of the box.
 */
#include "biometrics/extractors/face/FaceBoxFromEyes.h"

#include <cmath>
#include <limits>

namespace {

// Truncated toward zero and held within the int32 range (eyes from callers may lie far
// outside any image).
YInt32 truncatedToInt32(double value)
{
    constexpr double low = std::numeric_limits<YInt32>::min();
    constexpr double high = std::numeric_limits<YInt32>::max();
    // Negated so that a NaN also ends here instead of reaching the cast, which is undefined for
    // it.
    if (!(value > low)) return std::numeric_limits<YInt32>::min();
    if (!(value < high)) return std::numeric_limits<YInt32>::max();
    return static_cast<YInt32>(std::trunc(value));
}

} // namespace

double EyeDistance(const YEyePoint& first, const YEyePoint& second)
{
    // Widened first because two int32 values can lie up to 4294967295 apart.
    const double dx = static_cast<double>(int64_t{second.X} - first.X);
    const double dy = static_cast<double>(int64_t{second.Y} - first.Y);
    return std::sqrt(dx * dx + dy * dy);
}

YDetectedFace FaceBoxFromEyes(const YEyePoint& first, const YEyePoint& second)
{
    const double distance = EyeDistance(first, second);
    const YEyePoint& left = first.X < second.X ? first : second;
    YDetectedFace face{};
    // Eyes at (100, 120) and (160, 120) are 60 apart, giving X 70, Y 90 and a side of 120.
    face.Rectangle.X = truncatedToInt32(left.X - distance / 2);
    face.Rectangle.Y = truncatedToInt32(left.Y - distance / 2);
    face.Rectangle.Width = truncatedToInt32(2 * distance);
    face.Rectangle.Height = face.Rectangle.Width;
    face.Confidence = 60;
    return face;
}
