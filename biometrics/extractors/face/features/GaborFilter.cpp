#include "biometrics/extractors/face/features/GaborFilter.h"

#include "biometrics/extractors/face/imaging/ScratchArray.h"
#include "core/YCheck.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

constexpr YDouble fourPi = 12.566370614359172;
constexpr YDouble fourPiSquared = 39.47841760435743;

// Half widths above this (frequencies below about 0.0123) would ask for kernels of
// more than 64 MB; the face features use half widths up to 27.
constexpr YDouble largestHalfWidth = 1024;

void fillFactors(GaborFilter& filter, YInt32 h)
{
    const YDouble k = filter.K;
    const YDouble c = k * k / fourPiSquared;
    const YDouble alongX = k * std::cos(filter.Theta);
    const YDouble alongY = k * std::sin(filter.Theta);
    for (YInt32 t = -h; t <= h; ++t) {
        const YDouble envelope = std::exp(-c * t * t / 2);
        const size_t i = size_t(t + h);
        filter.A[i] = c * envelope * std::cos(t * alongX);
        filter.B[i] = c * envelope * std::sin(t * alongX);
        filter.C[i] = envelope * std::cos(t * alongY);
        filter.D[i] = envelope * std::sin(t * alongY);
    }
}

void fillKernels(GaborFilter& filter)
{
    const size_t g = size_t(filter.Width);
    for (size_t y = 0; y < g; ++y) {
        for (size_t x = 0; x < g; ++x) {
            filter.Real[y * g + x] = filter.A[x] * filter.C[y] - filter.B[x] * filter.D[y];
            filter.Imaginary[y * g + x] = filter.B[x] * filter.C[y] + filter.A[x] * filter.D[y];
        }
    }
}

} // namespace

YDouble GaborScaleFrequency(YInt32 scale) { return std::numbers::pi * std::pow(2.0, -(scale / 4.0 + 1)); }

YResult GaborFilterCreate(YDouble k, YDouble theta, GaborFilter** ppFilter)
{
    if (ppFilter == nullptr) return y::raise(Y_ERROR_FAILED, L"ppFilter is NULL", L"ppFilter");
    *ppFilter = nullptr;
    if (!(std::isfinite(k) && k > 0 && fourPi / k <= largestHalfWidth)) return y::raiseOutOfRange(L"k");
    const auto h = YInt32(std::ceil(fourPi / k));
    const YInt32 g = 2 * h + 1;

    void* block = nullptr;
    Y_RETURN_IF_FAILED(HeapAllocateSamples(1, sizeof(GaborFilter), true, &block));
    auto* filter = static_cast<GaborFilter*>(block);
    void* samples = nullptr;
    const YResult result = HeapAllocateSamples(2 * uint64_t(g) * uint64_t(g) + 4 * uint64_t(g), sizeof(YDouble),
                                               false, &samples);
    if (result < 0) {
        std::free(filter);
        return result;
    }
    auto* values = static_cast<YDouble*>(samples);
    filter->Real = values;
    filter->Imaginary = filter->Real + size_t(g) * size_t(g);
    filter->A = filter->Imaginary + size_t(g) * size_t(g);
    filter->B = filter->A + g;
    filter->C = filter->B + g;
    filter->D = filter->C + g;
    filter->Width = g;
    filter->Height = g;
    filter->Theta = theta;
    filter->K = k;
    fillFactors(*filter, h);
    fillKernels(*filter);
    *ppFilter = filter;
    return 0;
}

void GaborFilterFree(GaborFilter* pFilter)
{
    if (pFilter == nullptr) return;
    std::free(pFilter->Real);
    std::free(pFilter);
}
