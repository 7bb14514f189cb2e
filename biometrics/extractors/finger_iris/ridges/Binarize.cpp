#include "biometrics/extractors/finger_iris/ridges/Binarize.h"

#include "biometrics/extractors/finger_iris/ridges/BoxMean.h"
#include "biometrics/extractors/finger_iris/ridges/RowRing.h"

namespace y::ridges {

namespace {

YResult CheckRadius(YInt32 r, const wchar_t* name) { return r < 0 ? y::raiseLessThanZero(name) : 0; }

// The mean over radius r of every pixel of source, into a new image of its own.
YResult MeanImage(YInt32 w, YInt32 h, const YByte* const* source, YInt32 r, RowImage& mean)
{
    Y_RETURN_IF_FAILED(mean.allocate(w, h));
    Y_RETURN_IF_FAILED(CopyImageRows(mean.rows(), source, w, h));
    return BoxMean(w, h, mean.rows(), r);
}

YByte WhiteWhenAtLeast(int64_t value, int64_t threshold) { return value >= threshold ? 255 : 0; }

} // namespace

YResult BinarizeByLocalMean(YInt32 w, YInt32 h, RowArray image, YInt32 r)
{
    if (image == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    Y_RETURN_IF_FAILED(CheckRadius(r, L"r"));
    if (w <= 0 || h <= 0) return 0;
    RowImage mean;
    Y_RETURN_IF_FAILED(MeanImage(w, h, image, r, mean));
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) image[y][x] = WhiteWhenAtLeast(image[y][x], mean[y][x]);
    return 0;
}

YResult BinarizeByTwoMeans(YInt32 w, YInt32 h, const YByte* const* grey, RowArray destination, YInt32 r1, YInt32 r3)
{
    if (grey == nullptr || destination == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    Y_RETURN_IF_FAILED(CheckRadius(r1, L"r1"));
    Y_RETURN_IF_FAILED(CheckRadius(r3, L"r3"));
    if (w <= 0 || h <= 0) return 0;
    // Both means are kept whole, so that neither is read before it is written whatever
    // the order of the radii.
    RowImage mean1, mean3;
    Y_RETURN_IF_FAILED(MeanImage(w, h, grey, r1, mean1));
    Y_RETURN_IF_FAILED(MeanImage(w, h, grey, r3, mean3));
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x)
            destination[y][x] = WhiteWhenAtLeast(grey[y][x], (int64_t{mean1[y][x]} + mean3[y][x]) >> 1);
    return 0;
}

YResult BinarizeByGImage(YInt32 w, YInt32 h, RowArray image, const YByte* const* gImage, YInt32 t1, YInt32 t2, YInt32 r1,
                         YInt32 r2, YInt32 r3)
{
    if (image == nullptr || gImage == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    Y_RETURN_IF_FAILED(CheckRadius(r1, L"r1"));
    Y_RETURN_IF_FAILED(CheckRadius(r2, L"r2"));
    Y_RETURN_IF_FAILED(CheckRadius(r3, L"r3"));
    if (w <= 0 || h <= 0) return 0;
    RowImage mean1, mean2, mean3;
    Y_RETURN_IF_FAILED(MeanImage(w, h, image, r1, mean1));
    Y_RETURN_IF_FAILED(MeanImage(w, h, image, r2, mean2));
    Y_RETURN_IF_FAILED(MeanImage(w, h, image, r3, mean3));
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) {
            const YInt32 g = gImage[y][x];
            const RowImage& mean = g >= t1 ? mean1 : g >= t2 ? mean2 : mean3;
            image[y][x] = WhiteWhenAtLeast(image[y][x], mean[y][x]);
        }
    return 0;
}

YResult MajorityFilter(YInt32 w, YInt32 h, RowArray image)
{
    if (image == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    if (w <= 0 || h <= 0) return 0;
    RowRing ring;
    Y_RETURN_IF_FAILED(ring.allocate(w, h, 1));
    ring.keep(0, image[0]);
    for (int64_t y = 0; y < h; ++y) {
        if (y + 1 < h) ring.keep(y + 1, image[y + 1]);
        const bool frameRow = y == 0 || y == h - 1;
        for (int64_t x = 0; x < w; ++x) {
            if (frameRow || x == 0 || x == w - 1) {
                image[y][x] = 255;
                continue;
            }
            int64_t sum = 0;
            for (int64_t yy = y - 1; yy <= y + 1; ++yy)
                for (int64_t xx = x - 1; xx <= x + 1; ++xx) sum += ring.row(yy)[xx];
            image[y][x] = WhiteWhenAtLeast(sum, 1152);
        }
    }
    return 0;
}

void BinarizeSmoothed(YInt32 w, YInt32 h, const YByte* const* source, RowArray destination)
{
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) {
            int64_t sides = 0, sideCount = 0, diagonals = 0, diagonalCount = 0;
            for (int64_t ny = y - 1; ny <= y + 1; ++ny)
                for (int64_t nx = x - 1; nx <= x + 1; ++nx) {
                    if (ny < 0 || ny >= h || nx < 0 || nx >= w || (nx == x && ny == y)) continue;
                    const bool diagonal = nx != x && ny != y;
                    (diagonal ? diagonals : sides) += source[ny][nx];
                    ++(diagonal ? diagonalCount : sideCount);
                }
            // Scaled so that the diagonals' quarter weights become one division by their
            // count: k = 1 inside, 2 on an edge, 4 in a corner.
            const int64_t k = diagonalCount == 0 ? 1 : 4 / diagonalCount;
            const int64_t weighted = (diagonalCount == 0 ? 0 : diagonals / diagonalCount) + k * (4 * source[y][x] + sides);
            const int64_t weights = k * (4 + sideCount) + (diagonalCount == 0 ? 0 : 1);
            destination[y][x] = WhiteWhenAtLeast(weighted, 128 * weights);
        }
}

} // namespace y::ridges
