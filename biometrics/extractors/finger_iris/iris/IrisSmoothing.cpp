#include "biometrics/extractors/finger_iris/iris/IrisSmoothing.h"

#include <cmath>

namespace y::iris {
namespace {

// One separable pass with a symmetric kernel of half-width d along rows or columns; the
// weights inside the image are renormalised to sum 1 (a clipped box is then its mean).
void ConvolveAxis(FloatImage& image, const std::vector<double>& kernel, bool alongRows)
{
    const int d = static_cast<int>(kernel.size() / 2);
    const int length = alongRows ? image.width : image.height;
    const int lines = alongRows ? image.height : image.width;
    std::vector<float> line(static_cast<size_t>(length));
    for (int l = 0; l < lines; ++l) {
        for (int i = 0; i < length; ++i)
            line[static_cast<std::size_t>(i)] = alongRows ? image.at(i, l) : image.at(l, i);
        for (int i = 0; i < length; ++i) {
            double sum = 0, weight = 0;
            for (int k = -d; k <= d; ++k) {
                const int j = i + k;
                if (j < 0 || j >= length)
                    continue;
                sum += kernel[static_cast<std::size_t>(k + d)] * line[static_cast<std::size_t>(j)];
                weight += kernel[static_cast<std::size_t>(k + d)];
            }
            const float value = static_cast<float>(sum / weight);
            (alongRows ? image.at(i, l) : image.at(l, i)) = value;
        }
    }
}

void Apply(FloatImage& image, const std::vector<double>& kernel, int passes)
{
    for (int p = 0; p < passes; ++p) {
        ConvolveAxis(image, kernel, true);
        ConvolveAxis(image, kernel, false);
    }
}

} // namespace

FloatImage SmoothAtScale(const FloatImage& source, float sigma)
{
    FloatImage image = source;
    const int d = static_cast<int>(std::floor(3.0 * sigma + 0.5));
    const int length = 2 * d + 1;
    int passes = 0, boxRadius = 0;
    if (length == 31) {
        passes = 6;
        boxRadius = 2;
    } else if (length == 25) {
        passes = 4;
        boxRadius = 2;
    } else if (length == 13) {
        passes = 2;
        boxRadius = 1;
    }
    if (passes > 0) {
        Apply(image, std::vector<double>(static_cast<std::size_t>(2 * boxRadius + 1), 1.0), passes);
        return image;
    }
    std::vector<double> kernel(static_cast<std::size_t>(length));
    for (int i = -d; i <= d; ++i)
        kernel[static_cast<std::size_t>(i + d)] = std::exp(-double(i) * i / (double(sigma) * sigma));
    Apply(image, kernel, 1);
    return image;
}

FloatImage SmoothAtScale(const ByteImage& source, float sigma)
{
    FloatImage image(source.width, source.height);
    for (size_t i = 0; i < source.pixels.size(); ++i)
        image.pixels[i] = source.pixels[i];
    return SmoothAtScale(image, sigma);
}

} // namespace y::iris
