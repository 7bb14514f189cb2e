// Packed row-major images of the iris segmentation (stride = width).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace y::iris {

template <typename T>
struct PlainImage {
    int width = 0;
    int height = 0;
    std::vector<T> pixels;

    PlainImage() = default;
    PlainImage(int w, int h, T value = T()) : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), value) {}
    T& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
    const T& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
};

using ByteImage = PlainImage<uint8_t>;
using FloatImage = PlainImage<float>;

} // namespace y::iris
