// Evaluating a bank at its grid points. The correlation of a filter with the pixels
// under its window is separable: a row pass at every grid X sums each image row against
// the factors A and B, and a column pass at every grid Y sums those row sums against C
// and D. Symmetric pixel pairs are folded (A and C are even, B and D odd), and the row
// pass of orientation o also serves orientation N - o, whose B is -B. Every value at a
// point depends only on that point's coordinates, never on the rest of the grid, so
// banks over different grids agree bit for bit where their points coincide.
#include "biometrics/extractors/face/features/GaborFilterBank.h"

#include "biometrics/extractors/face/imaging/IntegralImage.h"
#include "biometrics/extractors/face/imaging/ScratchArray.h"
#include "core/YCheck.h"
#include "images/YImageInternal.h"

#include <algorithm>
#include <memory>

namespace {

// Results of GaborFilterBankApply besides 0 and -4.
constexpr YResult applyNullArgument = -1;
constexpr YResult applyWrongImageSize = -2;
constexpr YResult applyEmptyGrid = -3;

struct WindowSpan {
    YInt32 first;
    YInt32 last;
};

WindowSpan windowSpan(YInt32 c, YInt32 h, YInt32 size) { return {c - std::min(c, h), c + std::min(h, size - c - 1)}; }

// One row's sums against A (even) and B (odd) around column x.
struct RowSums {
    YDouble even = 0;
    YDouble odd = 0;
};

RowSums rowPass(const YByte* row, YInt32 x, WindowSpan columns, const GaborFilter& filter, YInt32 h)
{
    const YDouble* a = filter.A + h;
    const YDouble* b = filter.B + h;
    RowSums sums{a[0] * row[x], b[0] * row[x]};
    for (YInt32 d = 1; d <= h; ++d) {
        const YDouble right = x + d <= columns.last ? row[x + d] : 0;
        const YDouble left = x - d >= columns.first ? row[x - d] : 0;
        sums.even += a[d] * (right + left);
        sums.odd += b[d] * (right - left);
    }
    return sums;
}

struct Response {
    YDouble real;
    YDouble imaginary;
};

// The column pass at row y over the row sums of one row-pass orientation, whose odd sums
// are taken with the sign given (-1 for the mirrored orientation).
Response columnPass(const RowSums* rows, YInt32 stride, YInt32 y, WindowSpan span, const GaborFilter& filter,
                    YInt32 h, YDouble sign)
{
    const YDouble* c = filter.C + h;
    const YDouble* d = filter.D + h;
    const RowSums& centre = rows[size_t(y) * size_t(stride)];
    Response response{c[0] * centre.even - d[0] * sign * centre.odd, c[0] * sign * centre.odd + d[0] * centre.even};
    for (YInt32 dy = 1; dy <= h; ++dy) {
        RowSums below, above;
        if (y + dy <= span.last) below = rows[size_t(y + dy) * size_t(stride)];
        if (y - dy >= span.first) above = rows[size_t(y - dy) * size_t(stride)];
        const YDouble evenSum = below.even + above.even;
        const YDouble evenDifference = below.even - above.even;
        const YDouble oddSum = sign * (below.odd + above.odd);
        const YDouble oddDifference = sign * (below.odd - above.odd);
        response.real += c[dy] * evenSum - d[dy] * oddDifference;
        response.imaginary += c[dy] * oddSum + d[dy] * evenDifference;
    }
    return response;
}

struct IntegralFree {
    void operator()(YUInt32* cells) const { IntegralImageFree(cells); }
};

// The integral image (no margins) of packed pixels.
YResult integralOf(YInt32 width, YInt32 height, const YByte* pixels, std::unique_ptr<YUInt32, IntegralFree>& integral)
{
    HYImage view = nullptr;
    Y_RETURN_IF_FAILED(YImageCreateWrapper(ypfGrayscale, YUInt32(width), YUInt32(height), YUInt32(width), 0, 0,
                                           const_cast<YByte*>(pixels), Y_FALSE, &view));
    const y::images::ImageHolder viewHolder(view);
    YUInt32* cells = nullptr;
    Y_RETURN_IF_FAILED(IntegralImageCreate(view, 0, 0, &cells));
    integral.reset(cells);
    return 0;
}

// Evaluates every filter of one scale at every grid point.
class ScaleEvaluation {
public:
    ScaleEvaluation(const GaborFilterBank& bank, const YByte* pixels, const YUInt32* integral, RowSums* rowSums,
                    YDouble* pReal, YDouble* pImaginary)
        : bank_(bank), pixels_(pixels), integral_(integral), rowSums_(rowSums), real_(pReal), imaginary_(pImaginary),
          passCount_(bank.OrientationCount / 2 + 1)
    {
    }

    void run(YInt32 scale)
    {
        filters_ = bank_.Filters + size_t(scale) * size_t(bank_.OrientationCount);
        firstFilter_ = scale * bank_.OrientationCount;
        h_ = filters_[0]->Width / 2;
        for (YInt32 i = 0; i < bank_.XCount; ++i) {
            fillRowSums(bank_.XList[i]);
            for (YInt32 j = 0; j < bank_.YCount; ++j) evaluatePoint(i, j);
        }
    }

private:
    // Row sums at column x of every image row, for the orientations 0..N/2.
    void fillRowSums(YInt32 x)
    {
        const WindowSpan columns = windowSpan(x, h_, bank_.ImageWidth);
        for (YInt32 r = 0; r < bank_.ImageHeight; ++r) {
            const YByte* row = pixels_ + size_t(r) * size_t(bank_.ImageWidth);
            for (YInt32 p = 0; p < passCount_; ++p) {
                rowSums_[size_t(r) * size_t(passCount_) + size_t(p)] = rowPass(row, x, columns, *filters_[p], h_);
            }
        }
    }

    void evaluatePoint(YInt32 i, YInt32 j)
    {
        const YInt32 x = bank_.XList[i];
        const YInt32 y = bank_.YList[j];
        const WindowSpan columns = windowSpan(x, h_, bank_.ImageWidth);
        const WindowSpan rows = windowSpan(y, h_, bank_.ImageHeight);
        const YDouble pixelSum = IntegralImageRectSum(integral_, bank_.ImageWidth + 1, 0, 0, columns.first, rows.first,
                                                      columns.last + 1, rows.last + 1);
        const size_t points = size_t(GaborPointCount(bank_));
        const size_t point = size_t(j) * size_t(bank_.XCount) + size_t(i);
        const YInt32 orientations = bank_.OrientationCount;
        for (YInt32 o = 0; o < orientations; ++o) {
            const bool mirrored = o >= passCount_;
            const YInt32 pass = mirrored ? orientations - o : o;
            const Response response =
                columnPass(rowSums_ + pass, passCount_, y, rows, *filters_[o], h_, mirrored ? -1.0 : 1.0);
            const size_t index = size_t(firstFilter_ + o) * points + point;
            real_[index] = response.real - bank_.MeanReal[index] * pixelSum;
            imaginary_[index] = response.imaginary - bank_.MeanImaginary[index] * pixelSum;
        }
    }

    const GaborFilterBank& bank_;
    const YByte* pixels_;
    const YUInt32* integral_;
    RowSums* rowSums_;
    YDouble* real_;
    YDouble* imaginary_;
    YInt32 passCount_;
    GaborFilter* const* filters_ = nullptr;
    YInt32 firstFilter_ = 0;
    YInt32 h_ = 0;
};

} // namespace

YResult GaborFilterBankApply(const GaborFilterBank* pBank, YInt32 imageWidth, YInt32 imageHeight,
                             const YByte* pPixels, YDouble* pReal, YDouble* pImaginary)
{
    if (pBank == nullptr) return y::raise(applyNullArgument, L"pBank is NULL", L"pBank");
    if (pPixels == nullptr) return y::raise(applyNullArgument, L"pPixels is NULL", L"pPixels");
    if (pReal == nullptr) return y::raise(applyNullArgument, L"pReal is NULL", L"pReal");
    if (pImaginary == nullptr) return y::raise(applyNullArgument, L"pImaginary is NULL", L"pImaginary");
    const GaborFilterBank& bank = *pBank;
    if (imageWidth != bank.ImageWidth || imageHeight != bank.ImageHeight) {
        return y::raise(applyWrongImageSize, L"The image size is not the one the filter bank is prepared for");
    }
    if (GaborPointCount(bank) == 0) return y::raise(applyEmptyGrid, L"The filter bank has no grid points");

    std::unique_ptr<YUInt32, IntegralFree> integral;
    Y_RETURN_IF_FAILED(integralOf(imageWidth, imageHeight, pPixels, integral));
    ScratchArray<RowSums> rowSums;
    Y_RETURN_IF_FAILED(rowSums.allocate(uint64_t(imageHeight) * uint64_t(bank.OrientationCount / 2 + 1)));
    ScaleEvaluation evaluation(bank, pPixels, integral.get(), rowSums.get(), pReal, pImaginary);
    for (YInt32 s = 0; s < bank.ScaleCount; ++s) evaluation.run(s);
    return 0;
}
