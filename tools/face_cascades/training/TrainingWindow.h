// The training sample: a 24 x 24 grayscale window in the detector's geometry, and its
// integral image as the detector reads it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace facecascades {

inline constexpr int windowSize = 24;
inline constexpr int integralStride = windowSize + 1;

using Window = std::array<uint8_t, windowSize * windowSize>;

// Cell (x, y) holds the sum of the pixels above and left of it; row 0 and column 0 are 0.
using WindowIntegral = std::array<int32_t, integralStride * integralStride>;

WindowIntegral integralOf(const Window& window);

// A grayscale picture (a face-free image for the negatives), rows packed.
struct GrayImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
};

} // namespace facecascades
