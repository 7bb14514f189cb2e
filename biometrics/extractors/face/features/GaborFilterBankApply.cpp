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

// The row factors of one scale's row-pass orientations side by side: entry
// d x passCount + p holds A(d) (or B(d)) of orientation p, so that each pixel pair is
// read once for all of them.
struct RowFactors {
    const YDouble* a;
    const YDouble* b;
    YInt32 passCount;
};

// The row sums at column x of every row-pass orientation, from the pixels of columns
// inside the window (those outside count as absent). The sums of one orientation are
// taken in the order d = 0, 1, ..., h whatever the other orientations are.
void rowPass(const YByte* row, YInt32 x, WindowSpan columns, const RowFactors& factors, YInt32 h, RowSums* out)
{
    const YInt32 passes = factors.passCount;
    const YDouble centre = row[x];
    for (YInt32 p = 0; p < passes; ++p) out[p] = {factors.a[p] * centre, factors.b[p] * centre};
    for (YInt32 d = 1; d <= h; ++d) {
        const YDouble right = x + d <= columns.last ? row[x + d] : 0;
        const YDouble left = x - d >= columns.first ? row[x - d] : 0;
        const YDouble pairSum = right + left;
        const YDouble pairDifference = right - left;
        const YDouble* a = factors.a + size_t(d) * size_t(passes);
        const YDouble* b = factors.b + size_t(d) * size_t(passes);
        for (YInt32 p = 0; p < passes; ++p) {
            out[p].even += a[p] * pairSum;
            out[p].odd += b[p] * pairDifference;
        }
    }
}

// The orientations 0..N/2 have row passes of their own; orientation o above N/2 reuses
// that of N - o, whose B is the negative of its own.
YInt32 RowPassCount(const GaborFilterBank& bank) { return bank.OrientationCount / 2 + 1; }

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

// The working arrays of an evaluation, sized for the bank's widest filter.
struct Workspace {
    ScratchArray<RowSums> rowSums;      // per image row, per row-pass orientation
    ScratchArray<YDouble> rowFactorsA;  // per d, per row-pass orientation
    ScratchArray<YDouble> rowFactorsB;
    ScratchArray<YDouble> columnFactorsC; // per dy, per orientation
    ScratchArray<YDouble> columnFactorsD;
    ScratchArray<RowSums> pairSums;       // per row-pass orientation: rows y + dy and y - dy added
    ScratchArray<RowSums> pairDifferences; // and subtracted
    ScratchArray<RowSums> absentRow;      // a row outside the window: all 0
    ScratchArray<YDouble> real;           // per orientation, the sums of one point
    ScratchArray<YDouble> imaginary;

    YResult allocate(const GaborFilterBank& bank)
    {
        const uint64_t passes = uint64_t(RowPassCount(bank));
        const uint64_t orientations = uint64_t(bank.OrientationCount);
        YInt32 widest = 0;
        for (YInt32 f = 0; f < GaborFilterCount(bank); ++f) widest = std::max(widest, bank.Filters[f]->Width);
        const uint64_t offsets = uint64_t(widest / 2) + 1;
        Y_RETURN_IF_FAILED(rowSums.allocate(uint64_t(bank.ImageHeight) * passes));
        Y_RETURN_IF_FAILED(rowFactorsA.allocate(offsets * passes));
        Y_RETURN_IF_FAILED(rowFactorsB.allocate(offsets * passes));
        Y_RETURN_IF_FAILED(columnFactorsC.allocate(offsets * orientations));
        Y_RETURN_IF_FAILED(columnFactorsD.allocate(offsets * orientations));
        Y_RETURN_IF_FAILED(pairSums.allocate(passes));
        Y_RETURN_IF_FAILED(pairDifferences.allocate(passes));
        Y_RETURN_IF_FAILED(absentRow.allocate(passes, true));
        Y_RETURN_IF_FAILED(real.allocate(orientations));
        return imaginary.allocate(orientations);
    }
};

// Evaluates every filter of one scale at every grid point: the row pass at each grid X
// for every image row, then the column pass at each grid Y for all orientations at
// once.
class ScaleEvaluation {
public:
    ScaleEvaluation(const GaborFilterBank& bank, const YByte* pixels, const YUInt32* integral, Workspace& work,
                    YDouble* pReal, YDouble* pImaginary)
        : bank_(bank), pixels_(pixels), integral_(integral), work_(work), real_(pReal), imaginary_(pImaginary),
          passCount_(RowPassCount(bank))
    {
    }

    void run(YInt32 scale)
    {
        filters_ = bank_.Filters + size_t(scale) * size_t(bank_.OrientationCount);
        firstFilter_ = scale * bank_.OrientationCount;
        h_ = filters_[0]->Width / 2;
        gatherFactors();
        for (YInt32 i = 0; i < bank_.XCount; ++i) {
            fillRowSums(bank_.XList[i]);
            for (YInt32 j = 0; j < bank_.YCount; ++j) evaluatePoint(i, j);
        }
    }

private:
    // The factors of the scale's filters by offset, orientations side by side.
    void gatherFactors()
    {
        const size_t passes = size_t(passCount_);
        const size_t orientations = size_t(bank_.OrientationCount);
        for (YInt32 d = 0; d <= h_; ++d) {
            for (size_t p = 0; p < passes; ++p) {
                work_.rowFactorsA[size_t(d) * passes + p] = filters_[p]->A[h_ + d];
                work_.rowFactorsB[size_t(d) * passes + p] = filters_[p]->B[h_ + d];
            }
            for (size_t o = 0; o < orientations; ++o) {
                work_.columnFactorsC[size_t(d) * orientations + o] = filters_[o]->C[h_ + d];
                work_.columnFactorsD[size_t(d) * orientations + o] = filters_[o]->D[h_ + d];
            }
        }
    }

    // Row sums at column x of every image row, for the orientations 0..N/2.
    void fillRowSums(YInt32 x)
    {
        const WindowSpan columns = windowSpan(x, h_, bank_.ImageWidth);
        const RowFactors factors{work_.rowFactorsA.get(), work_.rowFactorsB.get(), passCount_};
        for (YInt32 r = 0; r < bank_.ImageHeight; ++r) {
            const YByte* row = pixels_ + size_t(r) * size_t(bank_.ImageWidth);
            rowPass(row, x, columns, factors, h_, work_.rowSums.get() + size_t(r) * size_t(passCount_));
        }
    }

    const RowSums* rowSumsAt(YInt32 row, WindowSpan rows) const
    {
        if (row < rows.first || row > rows.last) return work_.absentRow.get();
        return work_.rowSums.get() + size_t(row) * size_t(passCount_);
    }

    // The column pass at row y: sum over the rows of C(dy) times the even row sums less
    // D(dy) times the odd ones (real), and C times odd plus D times even (imaginary),
    // folding rows y + dy and y - dy. A mirrored orientation takes its partner's odd
    // sums negated.
    void columnPass(YInt32 y, WindowSpan rows)
    {
        const YInt32 orientations = bank_.OrientationCount;
        const size_t passes = size_t(passCount_);
        const RowSums* centre = rowSumsAt(y, rows);
        const YDouble* c = work_.columnFactorsC.get();
        const YDouble* d = work_.columnFactorsD.get();
        for (YInt32 o = 0; o < orientations; ++o) {
            const RowSums& sums = centre[passOf(o)];
            const YDouble sign = signOf(o);
            work_.real[size_t(o)] = c[o] * sums.even - d[o] * sign * sums.odd;
            work_.imaginary[size_t(o)] = c[o] * sign * sums.odd + d[o] * sums.even;
        }
        for (YInt32 dy = 1; dy <= h_; ++dy) {
            const RowSums* below = rowSumsAt(y + dy, rows);
            const RowSums* above = rowSumsAt(y - dy, rows);
            for (size_t p = 0; p < passes; ++p) {
                work_.pairSums[p] = {below[p].even + above[p].even, below[p].odd + above[p].odd};
                work_.pairDifferences[p] = {below[p].even - above[p].even, below[p].odd - above[p].odd};
            }
            const YDouble* cy = c + size_t(dy) * size_t(orientations);
            const YDouble* dyFactors = d + size_t(dy) * size_t(orientations);
            for (YInt32 o = 0; o < orientations; ++o) {
                const RowSums& sum = work_.pairSums[size_t(passOf(o))];
                const RowSums& difference = work_.pairDifferences[size_t(passOf(o))];
                const YDouble sign = signOf(o);
                const YDouble oddSum = sign * sum.odd;
                const YDouble oddDifference = sign * difference.odd;
                work_.real[size_t(o)] += cy[o] * sum.even - dyFactors[o] * oddDifference;
                work_.imaginary[size_t(o)] += cy[o] * oddSum + dyFactors[o] * difference.even;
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
        columnPass(y, rows);
        const size_t points = size_t(GaborPointCount(bank_));
        const size_t point = size_t(j) * size_t(bank_.XCount) + size_t(i);
        for (YInt32 o = 0; o < bank_.OrientationCount; ++o) {
            const size_t index = size_t(firstFilter_ + o) * points + point;
            real_[index] = work_.real[size_t(o)] - bank_.MeanReal[index] * pixelSum;
            imaginary_[index] = work_.imaginary[size_t(o)] - bank_.MeanImaginary[index] * pixelSum;
        }
    }

    YInt32 passOf(YInt32 o) const { return o < passCount_ ? o : bank_.OrientationCount - o; }
    YDouble signOf(YInt32 o) const { return o < passCount_ ? 1.0 : -1.0; }

    const GaborFilterBank& bank_;
    const YByte* pixels_;
    const YUInt32* integral_;
    Workspace& work_;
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
    Workspace work;
    Y_RETURN_IF_FAILED(work.allocate(bank));
    ScaleEvaluation evaluation(bank, pPixels, integral.get(), work, pReal, pImaginary);
    for (YInt32 s = 0; s < bank.ScaleCount; ++s) evaluation.run(s);
    return 0;
}
