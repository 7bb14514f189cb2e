/*
 * Makes variants of one face picture and hands each to a callback. The image is copied once into
 * packed rows, and every change of light or sharpness works on a copy of those rows that imageOf
 * turns back into an image. Poses and eye shifts leave the pixels alone and only pass other angles
 * or eye points. forEachRendering runs the whole set twice, on the picture and on its mirror
 * image, with the eyes swapped so that the first stays at the left.
 */
#include "tools/face_clusters/Augmentation.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace faces {

namespace {

// A grayscale picture as plain rows, for the photometric and scale changes.
struct Pixels {
    // Rows are packed: values holds width x height bytes with no padding.
    int width = 0;
    int height = 0;
    std::vector<YByte> values;

    YByte at(int x, int y) const { return values[static_cast<size_t>(y) * width + x]; }
    YByte& at(int x, int y) { return values[static_cast<size_t>(y) * width + x]; }
};

// Reads one byte per pixel, so the image must be 8-bit grayscale.
Pixels pixelsOf(HYImage hImage)
{
    YUInt32 width = 0, height = 0, stride = 0;
    void* data = nullptr;
    check(YImageGetWidth(hImage, &width), "YImageGetWidth");
    check(YImageGetHeight(hImage, &height), "YImageGetHeight");
    check(YImageGetStride(hImage, &stride), "YImageGetStride");
    check(YImageGetPixels(hImage, &data), "YImageGetPixels");
    Pixels pixels{static_cast<int>(width), static_cast<int>(height), {}};
    pixels.values.resize(static_cast<size_t>(width) * height);
    for (YUInt32 y = 0; y < height; ++y) {
        // Source rows are stepped by the stride, which may be larger than the width; the copy
        // drops the padding.
        const YByte* row = static_cast<const YByte*>(data) + static_cast<size_t>(y) * stride;
        std::copy(row, row + width, pixels.values.begin() + static_cast<std::ptrdiff_t>(y) * width);
    }
    return pixels;
}

SharedObject imageOf(const Pixels& pixels)
{
    HYImage hImage = nullptr;
    const auto width = static_cast<YUInt32>(pixels.width);
    // The stride asked for equals the width, which is what lets the packed values go over in a
    // single copy below.
    check(YImageCreate(ypfGrayscale, width, static_cast<YUInt32>(pixels.height), width, 0, 0, &hImage), "YImageCreate");
    // The handle gets its owner before anything else can leave the function.
    SharedObject image(hImage, ObjectFree{});
    void* data = nullptr;
    check(YImageGetPixels(hImage, &data), "YImageGetPixels");
    std::copy(pixels.values.begin(), pixels.values.end(), static_cast<YByte*>(data));
    return image;
}

// Clamped before the cast, since a value of 256 would otherwise wrap to 0.
YByte clampToByte(double value) { return static_cast<YByte>(std::clamp(std::lround(value), 0L, 255L)); }

// Reads from source rather than out, because a row reversed in place would overwrite pixels still
// to be read.
Pixels mirrored(const Pixels& source)
{
    Pixels out = source;
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x) out.at(x, y) = source.at(source.width - 1 - x, y);
    return out;
}

// Goes through a table of all 256 values, so pow runs once per gray level and not per pixel. Black
// and white stay put; 64 becomes 111 with gamma 0.6 and 28 with gamma 1.6.
Pixels withGamma(const Pixels& source, double gamma)
{
    YByte table[256];
    for (int v = 0; v < 256; ++v) table[v] = clampToByte(255.0 * std::pow(v / 255.0, gamma));
    Pixels out = source;
    for (YByte& value : out.values) value = table[value];
    return out;
}

// Brightness scaled from 0.6 at one eye distance left of the first eye to 1.4 at one eye
// distance right of the second, held beyond.
Pixels withLightRamp(const Pixels& source, const YEyePoint& first, const YEyePoint& second)
{
    // The first eye must lie left of the second, or the width is not positive. With eyes at 100
    // and 140 the ramp runs from 60 to 180, and the midpoint 120 keeps its brightness.
    const double span = second.X - first.X;
    const double left = first.X - span;
    const double width = 3 * span;
    Pixels out = source;
    for (int y = 0; y < source.height; ++y) {
        for (int x = 0; x < source.width; ++x) {
            const double t = std::clamp((x - left) / width, 0.0, 1.0);
            out.at(x, y) = clampToByte(source.at(x, y) * (0.6 + 0.8 * t));
        }
    }
    return out;
}

// Area mean onto a grid of scale times the size (scale below 1).
Pixels shrunk(const Pixels& source, double scale)
{
    // At least one pixel each way, so that a tiny picture does not vanish and the divisions below
    // stay defined.
    Pixels out{std::max(1, static_cast<int>(std::lround(source.width * scale))),
               std::max(1, static_cast<int>(std::lround(source.height * scale))), {}};
    out.values.resize(static_cast<size_t>(out.width) * out.height);
    const double sx = static_cast<double>(source.width) / out.width;
    const double sy = static_cast<double>(source.height) / out.height;
    for (int v = 0; v < out.height; ++v) {
        // Blocks have whole-pixel edges, and each starts where the one before ended. Shrinking 100
        // columns to 40 gives a step of 2.5, so the blocks are alternately 2 and 3 columns wide.
        const int y0 = static_cast<int>(v * sy), y1 = std::max(y0 + 1, static_cast<int>((v + 1) * sy));
        for (int u = 0; u < out.width; ++u) {
            const int x0 = static_cast<int>(u * sx), x1 = std::max(x0 + 1, static_cast<int>((u + 1) * sx));
            double sum = 0;
            for (int y = y0; y < std::min(y1, source.height); ++y)
                for (int x = x0; x < std::min(x1, source.width); ++x) sum += source.at(x, y);
            // Counts the block as cut off at the picture's edge, matching the pixels summed above.
            const int count = (std::min(y1, source.height) - y0) * (std::min(x1, source.width) - x0);
            out.at(u, v) = clampToByte(sum / count);
        }
    }
    return out;
}

// Bilinear enlargement of a shrunk picture back onto the original's grid.
Pixels enlarged(const Pixels& small, int width, int height)
{
    Pixels out{width, height, {}};
    out.values.resize(static_cast<size_t>(width) * height);
    const double sx = static_cast<double>(small.width) / width;
    const double sy = static_cast<double>(small.height) / height;
    for (int y = 0; y < height; ++y) {
        // Maps pixel centre to pixel centre, which keeps the picture from drifting. Going from 40
        // rows to 100, row 10 reads from 3.7, that is 0.3 of row 3 and 0.7 of row 4. The clamp
        // makes the border repeat the outermost row.
        const double fy = std::clamp((y + 0.5) * sy - 0.5, 0.0, small.height - 1.0);
        const int y0 = static_cast<int>(fy), y1 = std::min(y0 + 1, small.height - 1);
        const double wy = fy - y0;
        for (int x = 0; x < width; ++x) {
            const double fx = std::clamp((x + 0.5) * sx - 0.5, 0.0, small.width - 1.0);
            const int x0 = static_cast<int>(fx), x1 = std::min(x0 + 1, small.width - 1);
            const double wx = fx - x0;
            const double top = small.at(x0, y0) * (1 - wx) + small.at(x1, y0) * wx;
            const double bottom = small.at(x0, y1) * (1 - wx) + small.at(x1, y1) * wx;
            out.at(x, y) = clampToByte(top * (1 - wy) + bottom * wy);
        }
    }
    return out;
}

// Offsets in pixels, added to the eye points.
struct EyeShift {
    int firstX, firstY, secondX, secondY;
};

// Eyes 4 pixels closer, 4 further apart, and turned either way by 2 pixels up and down.
constexpr EyeShift eyeShifts[] = {{2, 0, -2, 0}, {-2, 0, 2, 0}, {0, 2, 0, -2}, {0, -2, 0, 2}};
// Each angle is used once as a yaw and once as a pitch; the two are never combined.
constexpr double poseDegrees[] = {7.5, -7.5, 15, -15};

// The renderings of one upright picture of the face.
void renderAll(const std::string& prefix, const Pixels& pixels, YEyePoint first, YEyePoint second,
               const std::function<void(const Rendering&)>& render)
{
    // Shared by the straight, turned and eye-shifted renderings, whose pixels are the same.
    const SharedObject image = imageOf(pixels);
    render({prefix + "straight", image, first, second, 0, 0});
    for (double yaw : poseDegrees) render({prefix + "yaw " + std::to_string(yaw), image, first, second, yaw, 0});
    for (double pitch : poseDegrees) render({prefix + "pitch " + std::to_string(pitch), image, first, second, 0, pitch});
    for (const EyeShift& s : eyeShifts) {
        // All four shifts carry the same name, so a name does not identify a rendering.
        render({prefix + "eyes moved", image, {first.X + s.firstX, first.Y + s.firstY},
                {second.X + s.secondX, second.Y + s.secondY}, 0, 0});
    }
    render({prefix + "gamma 0.6", imageOf(withGamma(pixels, 0.6)), first, second, 0, 0});
    render({prefix + "gamma 1.6", imageOf(withGamma(pixels, 1.6)), first, second, 0, 0});
    render({prefix + "light ramp", imageOf(withLightRamp(pixels, first, second)), first, second, 0, 0});
    const double distance = std::hypot(second.X - first.X, second.Y - first.Y);
    // Keeps the scale below 1, as shrunk expects: 100 pixels between the eyes and a minimum of 40
    // give 0.4. A face at or below the minimum gets 16 renderings per picture instead of 17.
    if (distance > minimumEyeDistance) {
        const Pixels small = shrunk(pixels, minimumEyeDistance / distance);
        // Enlarged to the original size so that the eye points still apply.
        render({prefix + "shrunk", imageOf(enlarged(small, pixels.width, pixels.height)), first, second, 0, 0});
    }
}

} // namespace

void forEachRendering(const Face& face, const std::function<void(const Rendering&)>& render)
{
    const Pixels pixels = pixelsOf(face.image.get());
    const YEyePoint first = face.details.FirstEye;
    const YEyePoint second = face.details.SecondEye;
    renderAll("", pixels, first, second, render);
    // In the mirror image the second eye is the one at the left.
    const int last = pixels.width - 1;
    // Column x moves to last - x. In a picture 200 wide, eyes at 80 and 120 become 79 and 119, so
    // the first is again at the left, as the light ramp needs.
    renderAll("mirrored ", mirrored(pixels), {last - second.X, second.Y}, {last - first.X, first.Y}, render);
}

} // namespace faces
