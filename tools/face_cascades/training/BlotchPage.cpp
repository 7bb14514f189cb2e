#include "tools/face_cascades/training/BlotchPage.h"

#include "tools/face_cascades/training/TrainingRandom.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace facecascades {

namespace {

// The key of the pages' streams, apart from every stream of the trainer.
constexpr uint64_t blotchStream = 0x626c6f74ULL;

// Catmull-Rom weights of the four grid points around a point at fraction t between the
// middle two: a smooth curve through the grid values.
void cubicWeights(double t, double w[4])
{
    const double t2 = t * t, t3 = t2 * t;
    w[0] = 0.5 * (-t3 + 2 * t2 - t);
    w[1] = 0.5 * (3 * t3 - 5 * t2 + 2);
    w[2] = 0.5 * (-3 * t3 + 4 * t2 + t);
    w[3] = 0.5 * (t3 - t2);
}

// A smooth random field of blotches about size pixels across: random values on a grid
// of that spacing, interpolated between.
std::vector<double> smoothField(int width, int height, double size, TrainingRandom& random)
{
    const int columns = static_cast<int>(std::ceil(width / size)) + 4;
    const int rows = static_cast<int>(std::ceil(height / size)) + 4;
    std::vector<double> grid(static_cast<size_t>(columns) * static_cast<size_t>(rows));
    for (double& g : grid) g = random.uniform(-1, 1);
    std::vector<double> field(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        const double gy = y / size;
        const int row = static_cast<int>(gy);
        double wy[4];
        cubicWeights(gy - row, wy);
        for (int x = 0; x < width; ++x) {
            const double gx = x / size;
            const int column = static_cast<int>(gx);
            double wx[4];
            cubicWeights(gx - column, wx);
            double value = 0;
            // Grid point (column + i, row + j) lies at index offset 1 so that the point
            // before the first pixel exists.
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i)
                    value += wy[j] * wx[i] * grid[static_cast<size_t>(row + j) * static_cast<size_t>(columns) + static_cast<size_t>(column + i)];
            field[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = value;
        }
    }
    return field;
}

void normalise(std::vector<double>& values, double mean, double deviation)
{
    double sum = 0, squares = 0;
    for (double v : values) sum += v;
    const double m = sum / static_cast<double>(values.size());
    for (double v : values) squares += (v - m) * (v - m);
    const double d = std::sqrt(squares / static_cast<double>(values.size()));
    for (double& v : values) v = (v - m) * (deviation / std::max(d, 1e-9)) + mean;
}

} // namespace

GrayImage blotchPage(int width, int height, uint64_t key)
{
    TrainingRandom random(blotchStream, key);
    const double largest = 3.0 * std::pow(20.0, random.uniform());
    const double mean = random.uniform(40, 215);
    const double deviation = 2.0 * std::pow(12.0, random.uniform());
    const double falloff = random.uniform(0.3, 0.8);
    std::vector<double> page(static_cast<size_t>(width) * static_cast<size_t>(height), 0.0);
    double weight = 1, size = largest;
    for (int octave = 0; octave < 4 && size >= 1.5; ++octave, size /= 2, weight *= falloff) {
        std::vector<double> field = smoothField(width, height, size, random);
        normalise(field, 0, 1);
        for (size_t i = 0; i < page.size(); ++i) page[i] += weight * field[i];
    }
    normalise(page, mean, deviation);
    const double noise = random.uniform(0.3, 1.5);
    GrayImage image{width, height, {}};
    image.pixels.reserve(page.size());
    for (double v : page) image.pixels.push_back(static_cast<uint8_t>(std::clamp(std::lround(v + noise * random.normal()), 0L, 255L)));
    return image;
}

} // namespace facecascades
