// What the fuzz targets of the image formats share: the pixel comparison of an image
// loaded, saved and loaded again.
#pragma once

#include "fuzz/saved_bytes_fuzz.h"
#include "images/YImagePixels.h"

#include <cstdint>
#include <cstring>

namespace yfuzz {

// True when every pixel value of a equals b's at the same place.
inline bool samePixels(HYImage a, HYImage b, uint32_t width, uint32_t height)
{
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t valueA[120] = {}, valueB[120] = {}; // the largest pixel value
            require(YImageGetPixel(a, x, y, valueA) == 0 && YImageGetPixel(b, x, y, valueB) == 0);
            if (std::memcmp(valueA, valueB, sizeof valueA) != 0) return false;
        }
    }
    return true;
}

} // namespace yfuzz
