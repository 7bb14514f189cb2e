#include "tools/face_cascades/training/FaintCopy.h"

#include "tools/face_cascades/training/TrainingRandom.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace facecascades {

namespace {

// The key of the faint copies' noise streams, apart from every stream of the trainer.
constexpr uint64_t faintNoiseStream = 0x63616d657261ULL;

// One standard normal deviate (Box-Muller).
double normalDeviate(TrainingRandom& random)
{
    const double u = 1.0 - random.uniform(), v = random.uniform();
    return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * std::numbers::pi * v);
}

} // namespace

GrayImage faintNoisyCopy(const GrayImage& picture, double contrast, double noise, uint64_t key)
{
    double mean = 0;
    for (uint8_t p : picture.pixels) mean += p;
    mean /= static_cast<double>(std::max<size_t>(picture.pixels.size(), 1));
    TrainingRandom random(faintNoiseStream, key);
    GrayImage copy = picture;
    for (uint8_t& p : copy.pixels) {
        const double value = mean + contrast * (p - mean) + noise * normalDeviate(random);
        p = static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
    }
    return copy;
}

} // namespace facecascades
