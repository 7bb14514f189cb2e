// Face-free pictures made for the trainer's negative pool, of the kinds that camera
// frames hold and the fetched wallpapers and textures lack: dim, flat regions with
// sensor noise and compression, and printed text.
#pragma once

#include "tools/face_cascades/training/TrainingWindow.h"

#include <cstdint>

namespace facecascades {

// The picture as a camera shows a dim, flat part of a scene: its faint, noisy copy
// (faintNoisyCopy), then compressed as JPEG at quality, whose blocks and ringing stay at
// that low amplitude.
GrayImage cameraLikeCopy(const GrayImage& picture, double contrast, double noise, int quality, uint64_t key);

// A page of printed text: lines of random words in OpenCV's line fonts, of one size,
// weight, slant, ink and paper per page (all drawn from key), slightly blurred as a
// camera sees print.
GrayImage printedTextPage(int width, int height, uint64_t key);

} // namespace facecascades
