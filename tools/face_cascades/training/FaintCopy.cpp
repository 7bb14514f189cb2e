#include "tools/face_cascades/training/FaintCopy.h"

#include "tools/face_cascades/training/TrainingRandom.h"

#include <algorithm>
#include <cmath>

namespace facecascades {

namespace {

// The key of the faint copies' noise streams, apart from every stream of the trainer.
constexpr uint64_t faintNoiseStream = 0x63616d657261ULL;

} // namespace

GrayImage faintNoisyCopy(const GrayImage& picture, double contrast, double noise, uint64_t key)
{
    double mean = 0;
    for (uint8_t p : picture.pixels) mean += p;
    mean /= static_cast<double>(std::max<size_t>(picture.pixels.size(), 1));
    TrainingRandom random(faintNoiseStream, key);
    GrayImage copy = picture;
    for (uint8_t& p : copy.pixels) {
        const double value = mean + contrast * (p - mean) + noise * random.normal();
        p = static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
    }
    return copy;
}

} // namespace facecascades
