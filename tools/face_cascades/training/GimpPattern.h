// Reading GIMP's .pat pattern files: a big-endian header of header size, version (1),
// width, height and bytes per pixel (1 grey, 2 grey and alpha, 3 RGB, 4 RGBA), the magic
// "GPAT" and the pattern's name (up to the header size), then the raw pixels row by row.
// Patterns are small seamless tiles; the trainer fills larger pictures with them.
#pragma once

#include "tools/face_cascades/training/TrainingWindow.h"

#include <cstdint>
#include <string>
#include <vector>

namespace facecascades {

// The pattern in grey (0.299 R + 0.587 G + 0.114 B, as OpenCV reads pictures in grey),
// laid over white where it has alpha. Throws std::runtime_error naming `name` when the
// bytes are not a version 1 pattern, its sizes are 0 or beyond 8192, its depth is not 1
// to 4 bytes or its pixels are cut short.
GrayImage parseGimpPattern(const std::vector<uint8_t>& bytes, const std::string& name);

// The same from a file.
GrayImage readGimpPattern(const std::string& path);

// A width x height picture filled with copies of the tile, from its top left corner.
GrayImage tiled(const GrayImage& tile, int width, int height);

} // namespace facecascades
