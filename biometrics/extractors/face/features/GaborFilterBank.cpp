// Building a bank: its filters, its grid and the kernel means of every filter at every
// grid point.
#include "biometrics/extractors/face/features/GaborFilterBank.h"

#include "biometrics/extractors/face/imaging/ScratchArray.h"
#include "core/YCheck.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <numbers>

namespace {

// The columns (or rows) of a filter's window of half width h centred on coordinate c
// that lie inside an image of the size: c - min(c, h) to c + min(h, size - c - 1).
struct WindowSpan {
    YInt32 first;
    YInt32 last;
};

WindowSpan windowSpan(YInt32 c, YInt32 h, YInt32 size) { return {c - std::min(c, h), c + std::min(h, size - c - 1)}; }

// Two-dimensional prefix sums of a kernel: cell (y + 1, x + 1) of the (g + 1)^2 table
// holds the sum of the kernel over rows 0..y and columns 0..x.
void prefixSums(const YDouble* kernel, YInt32 g, YDouble* sums)
{
    const size_t stride = size_t(g) + 1;
    std::fill_n(sums, stride, 0.0);
    for (size_t y = 0; y < size_t(g); ++y) {
        YDouble rowSum = 0;
        sums[(y + 1) * stride] = 0;
        for (size_t x = 0; x < size_t(g); ++x) {
            rowSum += kernel[y * g + x];
            sums[(y + 1) * stride + x + 1] = sums[y * stride + x + 1] + rowSum;
        }
    }
}

// The mean of a kernel over rows and columns first..last (kernel coordinates).
YDouble meanOver(const YDouble* sums, YInt32 g, WindowSpan columns, WindowSpan rows)
{
    const size_t stride = size_t(g) + 1;
    const YDouble total = sums[size_t(rows.last + 1) * stride + size_t(columns.last + 1)] -
                          sums[size_t(rows.first) * stride + size_t(columns.last + 1)] -
                          sums[size_t(rows.last + 1) * stride + size_t(columns.first)] +
                          sums[size_t(rows.first) * stride + size_t(columns.first)];
    return total / (YDouble(columns.last - columns.first + 1) * YDouble(rows.last - rows.first + 1));
}

// The kernel means of one filter at every grid point, into the filter's rows of the
// mean arrays.
void filterMeans(const GaborFilter& filter, const GaborFilterBank& bank, YDouble* realSums, YDouble* imaginarySums,
                 YDouble* meanReal, YDouble* meanImaginary)
{
    const YInt32 g = filter.Width;
    const YInt32 h = g / 2;
    prefixSums(filter.Real, g, realSums);
    prefixSums(filter.Imaginary, g, imaginarySums);
    for (YInt32 j = 0; j < bank.YCount; ++j) {
        const WindowSpan rows = windowSpan(bank.YList[j], h, bank.ImageHeight);
        const WindowSpan kernelRows{rows.first - bank.YList[j] + h, rows.last - bank.YList[j] + h};
        for (YInt32 i = 0; i < bank.XCount; ++i) {
            const WindowSpan columns = windowSpan(bank.XList[i], h, bank.ImageWidth);
            const WindowSpan kernelColumns{columns.first - bank.XList[i] + h, columns.last - bank.XList[i] + h};
            const size_t point = size_t(j) * size_t(bank.XCount) + size_t(i);
            meanReal[point] = meanOver(realSums, g, kernelColumns, kernelRows);
            meanImaginary[point] = meanOver(imaginarySums, g, kernelColumns, kernelRows);
        }
    }
}

YResult checkCoordinates(const YInt32* list, YInt32 count, YInt32 size, const YWChar* name)
{
    if (count < 0) return y::raiseLessThanZero(name);
    if (count > 0 && list == nullptr) return y::raiseNull(name);
    for (YInt32 i = 0; i < count; ++i) {
        if (list[i] < 0 || list[i] >= size) return y::raiseOutOfRange(name);
    }
    return 0;
}

YResult copyList(const YInt32* list, YInt32 count, ScratchArray<YInt32>& copy)
{
    Y_RETURN_IF_FAILED(copy.allocate(uint64_t(count)));
    if (count > 0) std::memcpy(copy.get(), list, size_t(count) * sizeof(YInt32));
    return 0;
}

void freeGrid(GaborFilterBank& bank)
{
    std::free(bank.XList);
    std::free(bank.YList);
    std::free(bank.MeanReal);
    std::free(bank.MeanImaginary);
    bank.XList = bank.YList = nullptr;
    bank.MeanReal = bank.MeanImaginary = nullptr;
    bank.XCount = bank.YCount = 0;
}

} // namespace

YResult GaborFilterBankCreate(YInt32 firstScale, YInt32 scaleCount, YInt32 orientationCount, GaborFilterBank** ppBank)
{
    if (ppBank == nullptr) return y::raise(Y_ERROR_FAILED, nullptr, L"ppBank");
    *ppBank = nullptr;
    if (scaleCount < 1 || orientationCount < 1 || int64_t{scaleCount} * orientationCount > INT32_MAX) {
        return y::raise(Y_ERROR_FAILED);
    }

    void* block = nullptr;
    if (HeapAllocateSamples(1, sizeof(GaborFilterBank), true, &block) < 0) return y::raise(Y_ERROR_FAILED);
    auto* bank = static_cast<GaborFilterBank*>(block);
    const uint64_t count = uint64_t(scaleCount) * uint64_t(orientationCount);
    if (HeapAllocateSamples(count, sizeof(GaborFilter*), true, &block) < 0) {
        GaborFilterBankFree(bank);
        return y::raise(Y_ERROR_FAILED);
    }
    bank->Filters = static_cast<GaborFilter**>(block);
    bank->ScaleCount = scaleCount;
    bank->OrientationCount = orientationCount;
    for (YInt32 s = 0; s < scaleCount; ++s) {
        const YDouble k = GaborScaleFrequency(firstScale + s);
        for (YInt32 o = 0; o < orientationCount; ++o) {
            const YDouble theta = o * std::numbers::pi / orientationCount;
            if (GaborFilterCreate(k, theta, &bank->Filters[size_t(s) * size_t(orientationCount) + size_t(o)]) < 0) {
                GaborFilterBankFree(bank);
                return y::raise(Y_ERROR_FAILED);
            }
        }
    }
    *ppBank = bank;
    return 0;
}

YResult GaborFilterBankSetGrid(GaborFilterBank* pBank, const YInt32* pXList, YInt32 xCount, const YInt32* pYList,
                               YInt32 yCount, YInt32 imageWidth, YInt32 imageHeight)
{
    Y_CHECK_NOT_NULL(pBank);
    if (imageWidth < 1) return y::raiseOutOfRange(L"imageWidth");
    if (imageHeight < 1) return y::raiseOutOfRange(L"imageHeight");
    Y_RETURN_IF_FAILED(checkCoordinates(pXList, xCount, imageWidth, L"pXList"));
    Y_RETURN_IF_FAILED(checkCoordinates(pYList, yCount, imageHeight, L"pYList"));
    // Points are numbered in int32.
    if (int64_t{xCount} * yCount > INT32_MAX) return y::raiseOutOfRange(L"yCount");

    GaborFilterBank grid = *pBank;
    ScratchArray<YInt32> xList, yList;
    ScratchArray<YDouble> meanReal, meanImaginary, realSums, imaginarySums;
    const uint64_t points = uint64_t(xCount) * uint64_t(yCount);
    const uint64_t means = points * uint64_t(GaborFilterCount(grid));
    YInt32 widest = 0;
    for (YInt32 f = 0; f < GaborFilterCount(grid); ++f) widest = std::max(widest, grid.Filters[f]->Width);
    const uint64_t sums = (uint64_t(widest) + 1) * (uint64_t(widest) + 1);
    Y_RETURN_IF_FAILED(copyList(pXList, xCount, xList));
    Y_RETURN_IF_FAILED(copyList(pYList, yCount, yList));
    Y_RETURN_IF_FAILED(meanReal.allocate(means));
    Y_RETURN_IF_FAILED(meanImaginary.allocate(means));
    Y_RETURN_IF_FAILED(realSums.allocate(sums));
    Y_RETURN_IF_FAILED(imaginarySums.allocate(sums));

    grid.XCount = xCount;
    grid.XList = xList.get();
    grid.YCount = yCount;
    grid.YList = yList.get();
    grid.ImageWidth = imageWidth;
    grid.ImageHeight = imageHeight;
    for (YInt32 f = 0; f < GaborFilterCount(grid); ++f) {
        filterMeans(*grid.Filters[f], grid, realSums.get(), imaginarySums.get(), meanReal.get() + size_t(f) * points,
                    meanImaginary.get() + size_t(f) * points);
    }
    freeGrid(*pBank);
    *pBank = grid;
    pBank->XList = xList.release();
    pBank->YList = yList.release();
    pBank->MeanReal = meanReal.release();
    pBank->MeanImaginary = meanImaginary.release();
    return 0;
}

void GaborFilterBankFree(const GaborFilterBank* pBank)
{
    if (pBank == nullptr) return;
    auto* bank = const_cast<GaborFilterBank*>(pBank);
    if (bank->Filters != nullptr) {
        for (YInt32 f = 0; f < GaborFilterCount(*bank); ++f) GaborFilterFree(bank->Filters[f]);
    }
    std::free(bank->Filters);
    freeGrid(*bank);
    std::free(bank);
}
