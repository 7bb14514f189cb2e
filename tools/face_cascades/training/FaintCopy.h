// A face-free picture made dim and noisy, as a camera shows a flat, poorly lit part of a
// scene: the look that faces of a fifth of their contrast share with such regions, which
// the pool's wallpapers and textures seldom have.
#pragma once

#include "tools/face_cascades/training/TrainingWindow.h"

#include <cstdint>

namespace facecascades {

// The picture's contrast scaled by contrast about its mean, then normal noise of
// deviation noise added to every pixel, rounded and clamped to 0..255. The noise is the
// stream of key alone, so a copy does not depend on the training seed.
GrayImage faintNoisyCopy(const GrayImage& picture, double contrast, double noise, uint64_t key);

} // namespace facecascades
