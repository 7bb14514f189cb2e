// Test helpers: the face feature banks built once per test binary, random packed
// images, and the response of one filter at one point computed directly as a 2-D
// correlation with the kernel made zero-mean over its clipped window.
#pragma once

#include "biometrics/extractors/face/features/FaceFeatureGrid.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace ytest {

struct BankFree {
    void operator()(const GaborFilterBank* bank) const { GaborFilterBankFree(bank); }
};
using Bank = std::unique_ptr<const GaborFilterBank, BankFree>;

inline Bank faceGridBank(YInt32 n, YInt32 step)
{
    const GaborFilterBank* bank = nullptr;
    const YResult result = FaceFeatureGridCreate(&faceFeatureGeometry, n, step, &bank);
    return result >= 0 ? Bank(bank) : Bank();
}

inline const GaborFilterBank& coarseBank()
{
    static const Bank bank = faceGridBank(coarseGridHalfCount, coarseGridStep);
    return *bank;
}

inline const GaborFilterBank& fineBank()
{
    static const Bank bank = faceGridBank(fineGridHalfCount, fineGridStep);
    return *bank;
}

inline std::vector<YByte> randomPixels(size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<YByte> pixels(count);
    for (YByte& pixel : pixels) pixel = YByte(random());
    return pixels;
}

struct DirectResponse {
    long double real = 0, imaginary = 0;
    long double scale = 0; // the sum of the absolute terms: the size of what rounding acts on
};

// The filter's correlation at (x, y) with the packed pixels, over the cells of its window
// inside the image, with each kernel less its mean over those cells.
inline DirectResponse directResponse(const GaborFilter& filter, const YByte* pixels, int width, int height, int x,
                                     int y)
{
    const int h = filter.Width / 2;
    const int left = std::max(0, x - h), right = std::min(width - 1, x + h);
    const int top = std::max(0, y - h), bottom = std::min(height - 1, y + h);
    long double meanReal = 0, meanImaginary = 0;
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
            const size_t k = size_t(r - y + h) * filter.Width + size_t(c - x + h);
            meanReal += filter.Real[k];
            meanImaginary += filter.Imaginary[k];
        }
    }
    const long double cells = (long double)(right - left + 1) * (bottom - top + 1);
    meanReal /= cells;
    meanImaginary /= cells;
    DirectResponse out;
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
            const size_t k = size_t(r - y + h) * filter.Width + size_t(c - x + h);
            const long double p = pixels[size_t(r) * width + c];
            out.real += (filter.Real[k] - meanReal) * p;
            out.imaginary += (filter.Imaginary[k] - meanImaginary) * p;
            out.scale += (std::abs(filter.Real[k] - meanReal) + std::abs(filter.Imaginary[k] - meanImaginary)) * p;
        }
    }
    return out;
}

} // namespace ytest
