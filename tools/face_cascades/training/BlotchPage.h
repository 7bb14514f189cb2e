// Made face-free pictures of soft blotches of low contrast, as out-of-focus foliage,
// stains, walls and skies show them in camera frames: at a face's size such regions hold
// dark and light patches where a face of a fifth of its contrast holds its eyes, nose
// and mouth, and the fetched pictures hold few of them.
#pragma once

#include "tools/face_cascades/training/TrainingWindow.h"

#include <cstdint>

namespace facecascades {

// A page of blotches: four smooth random fields added up, each of blotches half the
// size of the one before and weaker by a factor of the page's own, the largest 3 to 60
// pixels across; then scaled to a mean of 40 to 215 and a deviation of 2 to 24 grey
// levels, with light sensor noise, rounded and clamped to 0..255. Every choice is drawn
// from key alone, so a page does not depend on the training seed.
GrayImage blotchPage(int width, int height, uint64_t key);

} // namespace facecascades
