/*
 * Cuts an image down to its textured part, resamples that part to the processing resolution, and
 * converts coordinates between the scales involved. Three scales meet here: image pixels at the
 * image's resolution, processing pixels counted from the scaled crop offset, and record units at
 * 500 per inch. The functions share no state; the crop rectangle carries the result of one step to
 * the next. It has to be final before ToProcessingGeometry derives the sizes, since
 * ResampleToProcessing chooses its method by comparing those sizes with the crop.
 */
#include "biometrics/extractors/finger_iris/FingerImagePreparation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace y::finger {

namespace {

// Mean and variance of n pixels, both integers rounded half up; 0 for no pixels. The
// pixels are reached through pixelAt(k), k = 0 .. n-1.
template <typename PixelAt>
std::int64_t PixelVariance(YInt32 n, PixelAt pixelAt)
{
    // An empty row or column thus counts as flat, which lets FindCropRectangle go on trimming once
    // the other direction has shrunk to nothing.
    if (n <= 0)
        return 0;
    std::int64_t sum = 0;
    for (YInt32 k = 0; k < n; ++k)
        sum += pixelAt(k);
    // The squares are taken around the rounded mean, so the result can differ from the exact
    // variance. Pixels 10 and 11 give mean (21 + 1) / 2 = 11, squares 1, and variance (1 + 1) / 2
    // = 1, not 0.25.
    const std::int64_t mean = (sum + n / 2) / n;
    std::int64_t squares = 0;
    for (YInt32 k = 0; k < n; ++k) {
        const std::int64_t difference = pixelAt(k) - mean;
        squares += difference * difference;
    }
    return (squares + n / 2) / n;
}

// All four borders are inclusive, so a side is empty when right is left - 1 or bottom is top - 1.
// The comparison tells FindCropRectangle that a pass has moved nothing.
struct Borders {
    YInt32 left, right, top, bottom;
    bool operator==(const Borders&) const = default;
};

std::int64_t ColumnVariance(const YByte* pixels, YInt32 stride, YInt32 x, YInt32 top, YInt32 bottom)
{
    return PixelVariance(bottom - top + 1,
                         [&](YInt32 k) { return pixels[static_cast<std::int64_t>(top + k) * stride + x]; });
}

std::int64_t RowVariance(const YByte* pixels, YInt32 stride, YInt32 y, YInt32 left, YInt32 right)
{
    const YByte* row = pixels + static_cast<std::int64_t>(y) * stride;
    return PixelVariance(right - left + 1, [&](YInt32 k) { return row[left + k]; });
}

YInt32 RoundHalfUp(double value) { return static_cast<YInt32>(std::floor(value + 0.5)); }

// The allowed height for a crop narrower than allowed, or the allowed width for one lower
// than allowed: the allowed area over the crop's side, rounded, at most 2^31 - 1.
YInt32 OtherSideOfArea(std::int64_t area, YInt32 side)
{
    // The limit is tested while the value is still a double, because converting an oversized
    // double to a 32-bit integer is undefined. An area of 250000 over a side of 300 gives 833.
    const double value = std::floor(static_cast<double>(area) / side + 0.5);
    return value >= std::numeric_limits<YInt32>::max() ? std::numeric_limits<YInt32>::max() : static_cast<YInt32>(value);
}

// The ridge-texture energy of a crop on a grid of 2 x 3-pixel cells: absolute
// differences between pixels 4 apart horizontally and 6 apart vertically.
std::vector<std::int64_t> TextureEnergyGrid(YInt32 ch, YInt32 stride, const YByte* pixels, YInt32 columns,
                                            YInt32 rows)
{
    std::vector<std::int64_t> grid(static_cast<std::size_t>(columns) * rows, 0);
    auto p = [&](YInt32 x, YInt32 y) -> std::int64_t { return pixels[static_cast<std::int64_t>(y) * stride + x]; };
    auto cell = [&](YInt32 gx, YInt32 gy) -> std::int64_t& {
        return grid[static_cast<std::size_t>(gy) * columns + gx];
    };
    // The loop bounds keep the probes at y + 6 and at x inside the crop. Each difference is
    // credited to the cell whose origin (2 gx + 5, 3 gy + 7) is the midpoint of the pixels
    // compared. For gx = gy = 1 the diagonals join columns 5 and 9 with rows 7 and 13, whose
    // midpoint (7, 10) is the origin of cell (1, 1); the horizontal difference lies one cell
    // higher and the vertical one a cell further left.
    for (YInt32 y = 7; y < ch - 13; y += 3) {
        const YInt32 gy = (y - 7) / 3 + 1;
        for (YInt32 gx = 1; gx < columns; ++gx) {
            const YInt32 x = 2 * gx + 7;
            const std::int64_t diagonal = std::abs(p(x - 4, y) - p(x, y + 6)) + std::abs(p(x, y) - p(x - 4, y + 6));
            cell(gx, gy) += diagonal;
            cell(gx, gy - 1) += std::abs(p(x, y) - p(x - 4, y));
            cell(gx - 1, gy) += std::abs(p(x - 4, y) - p(x - 4, y + 6));
        }
    }
    return grid;
}

// Places the kept window on the densest texture; leaves *pFit as it is when the crop is
// too small for a grid or no window has any texture.
void PlaceByTexture(YInt32 cw, YInt32 ch, YInt32 stride, const YByte* pixels, CropFit* pFit)
{
    const YInt32 columns = (cw - 10) / 2;
    const YInt32 rows = (ch - 14) / 3;
    if (columns < 1 || rows < 1)
        return; // narrower than 12 or lower than 16 pixels: no grid, the centred window stays
    const std::vector<std::int64_t> grid = TextureEnergyGrid(ch, stride, pixels, columns, rows);

    constexpr double sqrt2 = 1.4142135623730951;
    constexpr double fourthRootOf2 = 1.189207115002721;
    // Starts with the widest and lowest of five shapes of nearly equal area. For 500 x 500 pixels
    // this is 354 x 118 cells, followed by 298 x 140 and then 251 x 166, which is 502 x 498 pixels
    // and so close to the requested shape.
    YInt32 windowColumns = RoundHalfUp(((pFit->width + 1) / 2) * sqrt2);
    YInt32 windowRows = RoundHalfUp(((pFit->height + 1) / 3) / sqrt2);
    std::int64_t bestSum = 0;
    CropFit best = *pFit;
    for (int shape = 0; shape < 5; ++shape) {
        if (windowColumns <= columns && windowRows <= rows) {
            YInt32 left = 0, top = 0;
            const std::int64_t sum = FindDensestWindow(grid, columns, rows, windowColumns, windowRows, &left, &top);
            // The strict comparison keeps the earlier, wider shape on a tie, and a window without
            // texture never replaces the centred one.
            if (sum > bestSum) {
                bestSum = sum;
                // Converts cells back to pixels with the same origin that TextureEnergyGrid uses
                // for its cells, so the two formulas must change together.
                best = {2 * left + 5, 3 * top + 7, std::min(2 * windowColumns, cw), std::min(3 * windowRows, ch)};
            }
        }
        windowColumns = RoundHalfUp(windowColumns / fourthRootOf2);
        windowRows = RoundHalfUp(windowRows * fourthRootOf2);
    }
    if (bestSum > 0)
        *pFit = best;
}

// Aligns one direction of the crop (start, size) inside an image of extent pixels.
void AlignCropSide(YInt32* pStart, YInt32* pSize, YInt32 extent, YInt32 resolution, YInt32 procResolution)
{
    // A multiple of 4 at twice the processing resolution halves to an even processing size; at
    // equal resolutions a multiple of 2 does the same. Other ratios, and sizes already divisible,
    // leave the start untouched too.
    YInt32 multiple = 0;
    if (static_cast<std::int64_t>(resolution) == 2 * static_cast<std::int64_t>(procResolution) && *pSize % 4 != 0)
        multiple = 4;
    else if (resolution == procResolution && *pSize % 2 != 0)
        multiple = 2;
    if (multiple == 0)
        return;
    *pStart = (*pStart / multiple) * multiple;
    *pSize = ((*pSize + multiple - 1) / multiple) * multiple;
    // Rounding up adds less than one multiple, so taking one away is enough to fit. With start 6,
    // size 101 and extent 107 at equal resolutions, the size becomes 102, ends at 108, and drops
    // to 100. A very short side can drop to 0.
    if (static_cast<std::int64_t>(*pStart) + *pSize > extent)
        *pSize -= multiple;
}

// round(value x proc / resolution), half up, in 64 bits; at most 2^31 - 1.
YInt32 ScaleHalfUp(YInt32 value, YInt32 resolution, YInt32 procResolution)
{
    // Doubling both terms keeps the half in integers: 301 pixels from 1000 to 500 per inch give
    // (1000 + 301000) / 2000 = 151.
    const std::int64_t doubled = 2 * static_cast<std::int64_t>(value) * procResolution;
    const std::int64_t scaled = (resolution + doubled) / (2 * static_cast<std::int64_t>(resolution));
    return static_cast<YInt32>(std::min<std::int64_t>(scaled, std::numeric_limits<YInt32>::max()));
}

// Rounds 256 x remainder / divisor half up: the 8-bit weight of an interpolation step.
YInt32 EightBitWeight(std::int64_t remainder, std::int64_t divisor)
{
    // The result reaches 256 when the remainder is close to the divisor, as for 999 of 1000;
    // Bilinear then takes the next pixel alone.
    return static_cast<YInt32>((512 * remainder + divisor) / (2 * divisor));
}

void CopyRows(const YByte* source, YInt32 stride, YInt32 pw, YInt32 ph, ridges::RowArray destination)
{
    for (YInt32 r = 0; r < ph; ++r)
        std::memcpy(destination[r], source + static_cast<std::int64_t>(r) * stride, static_cast<std::size_t>(pw));
}

void BlockMeans(const YByte* source, YInt32 stride, YInt32 pw, YInt32 ph, YInt32 block, ridges::RowArray destination)
{
    // Half the pixel count makes the division round half up: a 2 x 2 block with sum 10 gives (10 +
    // 2) / 4 = 3.
    const YInt32 half = block * block / 2;
    for (YInt32 r = 0; r < ph; ++r) {
        for (YInt32 c = 0; c < pw; ++c) {
            YInt32 sum = 0;
            for (YInt32 dy = 0; dy < block; ++dy) {
                const YByte* row = source + static_cast<std::int64_t>(r * block + dy) * stride + c * block;
                for (YInt32 dx = 0; dx < block; ++dx)
                    sum += row[dx];
            }
            destination[r][c] = static_cast<YByte>((sum + half) / (block * block));
        }
    }
}

// Each source pixel becomes a 2 x 2 block weighted 9-3-3-1 with its upper and left
// neighbours; the pixels of the first and last row and column are copied.
void DoubleSize(const YByte* source, YInt32 stride, YInt32 cw, YInt32 ch, ridges::RowArray destination)
{
    auto p = [&](YInt32 i, YInt32 j) -> YInt32 { return source[static_cast<std::int64_t>(j) * stride + i]; };
    for (YInt32 j = 0; j < ch; ++j) {
        for (YInt32 i = 0; i < cw; ++i) {
            const bool edge = i == 0 || j == 0 || i == cw - 1 || j == ch - 1;
            for (YInt32 b = 0; b < 2; ++b) {
                for (YInt32 a = 0; a < 2; ++a) {
                    // a and b choose which of the four pixels at i - 1, i and j - 1, j gets weight
                    // 9. With p(i, j) = 160 and the others 0, the upper left output is 10 and the
                    // lower right one 90. Edge pixels are copied, which also keeps i - 1 and j - 1
                    // inside the crop.
                    const YInt32 value = edge ? p(i, j)
                                              : (9 * p(i - 1 + a, j - 1 + b) + 3 * p(i - 1 + a, j - b) +
                                                 3 * p(i - a, j - 1 + b) + p(i - a, j - b) + 8) /
                                                    16;
                    destination[2 * j + b][2 * i + a] = static_cast<YByte>(value);
                }
            }
        }
    }
}

// Source index and 8-bit weight of output index k of n over a source of size m. An
// output falling exactly on a source pixel of differently sized images still takes half
// of the next one.
void InterpolationStep(YInt32 k, YInt32 m, YInt32 n, YInt32* pIndex, YInt32* pWeight)
{
    const std::int64_t scaled = static_cast<std::int64_t>(k) * m;
    *pIndex = static_cast<YInt32>(scaled / n);
    *pWeight = EightBitWeight(scaled % n, n);
    // A weight of 0 also comes from a small remainder that rounds away, such as 1 of 1000, and it
    // too becomes 128. Equal sizes keep 0 and so reproduce the source pixel.
    if (*pWeight == 0 && m != n)
        *pWeight = 128;
}

void Bilinear(const YByte* source, YInt32 stride, YInt32 cw, YInt32 ch, YInt32 pw, YInt32 ph,
              ridges::RowArray destination)
{
    std::vector<YInt32> columns(static_cast<std::size_t>(pw)), columnWeights(static_cast<std::size_t>(pw));
    // Column indices and weights are the same for every output row, so they are worked out once.
    for (YInt32 j = 0; j < pw; ++j)
        InterpolationStep(j, cw, pw, &columns[j], &columnWeights[j]);
    for (YInt32 i = 0; i < ph; ++i) {
        YInt32 d = 0, e = 0;
        InterpolationStep(i, ch, ph, &d, &e);
        const YByte* upper = source + static_cast<std::int64_t>(d) * stride;
        // The last row has no successor and is mixed with itself; the last column is handled alike
        // below.
        const YByte* lower = source + static_cast<std::int64_t>(std::min(d + 1, ch - 1)) * stride;
        for (YInt32 j = 0; j < pw; ++j) {
            const YInt32 s = columns[j];
            const YInt32 next = std::min(s + 1, cw - 1);
            const YInt32 f = columnWeights[j];
            const YInt32 lowerMix = (256 - f) * lower[s] + f * lower[next];
            const YInt32 upperMix = (256 - f) * upper[s] + f * upper[next];
            // Two weights of 8 bits scale the sum by 256 x 256 = 65536, and 32768 is the half that
            // rounds it.
            destination[i][j] = static_cast<YByte>((e * lowerMix + (256 - e) * upperMix + 32768) / 65536);
        }
    }
}

// The largest crop side whose processing size (hr + 2 side P) / (2 hr) is at most
// maxSize; 0 when maxSize is negative.
YInt32 LargestSideFor(std::int64_t maxSize, YInt32 resolution, YInt32 procResolution)
{
    if (maxSize < 0)
        return 0;
    // Inverts ScaleHalfUp, where the - 1 keeps the side just below the point at which the size
    // would round up. For maxSize 100, from 1000 to 500 per inch, this gives 200: side 200 scales
    // to 100, side 201 already to 101.
    const std::int64_t side = ((2 * maxSize + 1) * resolution - 1) / (2 * static_cast<std::int64_t>(procResolution));
    return static_cast<YInt32>(std::min<std::int64_t>(side, std::numeric_limits<YInt32>::max()));
}

void CutCropSide(YInt32 start, YInt32* pSize, YInt32 resolution, YInt32 procResolution, YInt32 limit)
{
    if (procResolution <= 0)
        return; // no processing pixels at all
    // Makes the scaled start plus the scaled size at most limit + 1, so the last processing
    // coordinate is at most limit. A start beyond that makes maxSize negative and the side 0.
    const std::int64_t maxSize =
        static_cast<std::int64_t>(limit) + 1 - ScaleHalfUp(start, resolution, procResolution);
    *pSize = std::min(*pSize, LargestSideFor(maxSize, resolution, procResolution));
}

// ceil(value x resolution / 500) for a non-negative value, as a whole image pixel.
std::int64_t RecordToPixelCeil(YInt32 value, YInt32 resolution)
{
    // Adding 499 turns the truncating division into a ceiling: 101 record units at 300 pixels per
    // inch are 60.6 pixels, hence 61 here and 60 in RecordToPixelFloor.
    return (static_cast<std::int64_t>(value) * resolution + 499) / 500;
}

std::int64_t RecordToPixelFloor(YInt32 value, YInt32 resolution)
{
    return static_cast<std::int64_t>(value) * resolution / 500;
}

// Rounds numerator / denominator half up (denominator positive, numerator any sign).
YInt32 DivideHalfUp(std::int64_t numerator, std::int64_t denominator)
{
    const std::int64_t doubled = 2 * numerator + denominator;
    std::int64_t quotient = doubled / (2 * denominator);
    // C++ division truncates towards zero, so a negative remainder means the quotient is one too
    // high. For -7 / 4, doubled is -10, -10 / 8 gives -1 with remainder -2, and the result is -2.
    if (doubled % (2 * denominator) < 0)
        --quotient; // floor for negative values
    return static_cast<YInt32>(std::clamp<std::int64_t>(quotient, std::numeric_limits<YInt32>::min(),
                                                        std::numeric_limits<YInt32>::max()));
}

} // namespace

CropRectangle FindCropRectangle(YInt32 width, YInt32 height, YInt32 stride, const YByte* pixels, YInt32 maxVariance)
{
    Borders borders{0, width - 1, 0, height - 1};
    // Trimming rows shortens the columns, and a shorter column may fall under the threshold, so
    // the passes repeat until one changes nothing. The borders only move inwards, which ends the
    // loop.
    for (;;) {
        const Borders previous = borders;
        Borders& b = borders;
        YInt32 x = b.left;
        while (x <= b.right && ColumnVariance(pixels, stride, x, b.top, b.bottom) <= maxVariance)
            ++x;
        b.left = x;
        x = b.right;
        while (x >= b.left && ColumnVariance(pixels, stride, x, b.top, b.bottom) <= maxVariance)
            --x;
        b.right = x;
        YInt32 y = b.top;
        while (y <= b.bottom && RowVariance(pixels, stride, y, b.left, b.right) <= maxVariance)
            ++y;
        b.top = y;
        y = b.bottom;
        while (y >= b.top && RowVariance(pixels, stride, y, b.left, b.right) <= maxVariance)
            --y;
        b.bottom = y;
        if (borders == previous)
            break;
    }
    // A uniform image with maxVariance of 0 or more ends as an empty rectangle at (width, height).
    return {borders.left, borders.top, std::max(0, borders.right - borders.left + 1),
            std::max(0, borders.bottom - borders.top + 1)};
}

std::int64_t FindDensestWindow(const std::vector<std::int64_t>& grid, YInt32 columns, YInt32 rows, YInt32 windowColumns,
                               YInt32 windowRows, YInt32* pLeft, YInt32* pTop)
{
    *pLeft = 0;
    *pTop = 0;
    std::int64_t best = 0;
    bool compared = false;
    std::vector<std::int64_t> columnSums(static_cast<std::size_t>(columns), 0);
    // columnSums holds, for each column, the sum over the windowRows rows starting at top, so a
    // window's sum needs only one addition and one subtraction per column.
    auto at = [&](YInt32 column, YInt32 row) { return grid[static_cast<std::size_t>(row) * columns + column]; };
    for (YInt32 row = 0; row < std::min(windowRows, rows); ++row)
        for (YInt32 c = 0; c < columns; ++c)
            columnSums[c] += at(c, row);
    for (YInt32 top = 0; top < rows - windowRows; ++top) {
        std::int64_t windowSum = 0;
        for (YInt32 c = 0; c < columns; ++c) {
            // The test comes before column c is added, so windowSum covers the columns from c -
            // windowColumns to c - 1, which is why the left edge is c - windowColumns.
            if (!compared || windowSum > best) {
                compared = true;
                best = windowSum;
                *pLeft = std::max(0, c - windowColumns);
                *pTop = top;
            }
            windowSum += columnSums[c];
            if (c >= windowColumns)
                windowSum -= columnSums[c - windowColumns];
        }
        // Moves the column sums one row down for the next top: the row entering at the bottom is
        // added and the one leaving at the top removed.
        for (YInt32 c = 0; c < columns; ++c) {
            if (top + windowRows < rows)
                columnSums[c] += at(c, top + windowRows);
            columnSums[c] -= at(c, top);
        }
    }
    return best;
}

// The limit is an area, so a crop narrower than maxWidth may be taller than maxHeight. With a 500
// x 500 limit, a 300 x 1000 crop keeps 300 x 833 and a 300 x 700 crop stays whole. The pixels
// start at the crop's own corner, and the returned position is relative to that corner too.
CropFit FitCropToMaxSize(YInt32 cw, YInt32 ch, YInt32 stride, const YByte* pixels, YInt32 maxWidth, YInt32 maxHeight)
{
    const std::int64_t area = static_cast<std::int64_t>(maxHeight) * maxWidth;
    YInt32 width = maxWidth;
    YInt32 height = maxHeight;
    if (cw < width) {
        height = cw == 0 ? maxHeight : OtherSideOfArea(area, cw);
        width = cw;
    }
    // Compared with the height that the first step may have raised, so a crop inside the allowed
    // area on both sides is kept whole.
    if (ch < height) {
        width = std::min(cw, ch == 0 ? maxWidth : OtherSideOfArea(area, ch));
        height = ch;
    }
    CropFit fit{(cw - width) / 2, (ch - height) / 2, width, height};
    // The texture search runs only when a side loses more than 20 pixels; smaller cuts keep the
    // centred window.
    if (static_cast<std::int64_t>(width) < static_cast<std::int64_t>(cw) - 20 ||
        static_cast<std::int64_t>(height) < static_cast<std::int64_t>(ch) - 20)
        PlaceByTexture(cw, ch, stride, pixels, &fit);
    return fit;
}

void AlignCropForStretch(CropRectangle* pCrop, YInt32 imageWidth, YInt32 imageHeight, YInt32 horzResolution,
                         YInt32 vertResolution, YInt32 procHorzResolution, YInt32 procVertResolution)
{
    AlignCropSide(&pCrop->x0, &pCrop->cw, imageWidth, horzResolution, procHorzResolution);
    AlignCropSide(&pCrop->y0, &pCrop->ch, imageHeight, vertResolution, procVertResolution);
}

// Offset and size are rounded separately, so their sum can differ by one from the scaled end: from
// 1000 to 500 per inch, x0 = 1 and cw = 1 both become 1, while the end 2 also scales to 1.
ProcessingGeometry ToProcessingGeometry(const CropRectangle& crop, YInt32 horzResolution, YInt32 vertResolution,
                                        YInt32 procHorzResolution, YInt32 procVertResolution)
{
    return {ScaleHalfUp(crop.x0, horzResolution, procHorzResolution),
            ScaleHalfUp(crop.y0, vertResolution, procVertResolution),
            ScaleHalfUp(crop.cw, horzResolution, procHorzResolution),
            ScaleHalfUp(crop.ch, vertResolution, procVertResolution)};
}

void ResampleToProcessing(const CropRectangle& crop, YInt32 stride, const YByte* pixels, YInt32 pw, YInt32 ph,
                          ridges::RowArray destination)
{
    if (pw <= 0 || ph <= 0 || crop.cw <= 0 || crop.ch <= 0)
        return;
    const YByte* source = pixels + static_cast<std::int64_t>(crop.y0) * stride + crop.x0;
    const std::int64_t cw = crop.cw, ch = crop.ch;
    // A shortcut applies only when both directions have the same exact ratio; a crop halved in one
    // direction alone goes through Bilinear. The products are 64-bit so that large sizes cannot
    // overflow.
    if (cw == pw && ch == ph)
        CopyRows(source, stride, pw, ph, destination);
    else if (cw == 2 * std::int64_t{pw} && ch == 2 * std::int64_t{ph})
        BlockMeans(source, stride, pw, ph, 2, destination);
    else if (cw == 4 * std::int64_t{pw} && ch == 4 * std::int64_t{ph})
        BlockMeans(source, stride, pw, ph, 4, destination);
    else if (2 * cw == pw && 2 * ch == ph)
        DoubleSize(source, stride, crop.cw, crop.ch, destination);
    else
        Bilinear(source, stride, crop.cw, crop.ch, pw, ph, destination);
}

// Only the right and bottom sides move, so the scaled offsets stay valid.
void CutCropToCoordinateLimit(CropRectangle* pCrop, YInt32 horzResolution, YInt32 vertResolution,
                              YInt32 procHorzResolution, YInt32 procVertResolution, YInt32 limit)
{
    CutCropSide(pCrop->x0, &pCrop->cw, horzResolution, procHorzResolution, limit);
    CutCropSide(pCrop->y0, &pCrop->ch, vertResolution, procVertResolution, limit);
}

void ExtendCropToPoints(CropRectangle* pCrop, const std::vector<RecordPoint>& points, YInt32 horzResolution,
                        YInt32 vertResolution, YInt32 imageWidth, YInt32 imageHeight)
{
    std::int64_t left = pCrop->x0, top = pCrop->y0;
    // An empty crop has right = left - 1. The one FindCropRectangle leaves at the far corner
    // therefore grows from the leftmost and topmost points to the image's edges.
    std::int64_t right = left + pCrop->cw - 1, bottom = top + pCrop->ch - 1;
    for (const RecordPoint& point : points) {
        left = std::min(left, RecordToPixelFloor(point.x, horzResolution));
        top = std::min(top, RecordToPixelFloor(point.y, vertResolution));
        right = std::max(right, RecordToPixelCeil(point.x, horzResolution));
        bottom = std::max(bottom, RecordToPixelCeil(point.y, vertResolution));
    }
    // Left and top are clamped first because they are the lower bounds for right and bottom. This
    // keeps both sizes at 0 or more, even for points outside the image.
    left = std::clamp<std::int64_t>(left, 0, imageWidth);
    top = std::clamp<std::int64_t>(top, 0, imageHeight);
    right = std::clamp<std::int64_t>(right, left - 1, imageWidth - 1);
    bottom = std::clamp<std::int64_t>(bottom, top - 1, imageHeight - 1);
    *pCrop = {static_cast<YInt32>(left), static_cast<YInt32>(top), static_cast<YInt32>(right - left + 1),
              static_cast<YInt32>(bottom - top + 1)};
}

YInt32 RecordToProcessingCoordinate(YInt32 recordValue, YInt32 procResolution, YInt32 offset)
{
    // The offset is subtracted after rounding, and the result is negative for a point left of or
    // above the crop. Below 500 per inch neighbours merge: at 250, record values 99 and 100 both
    // become 50 before the offset, and 50 converts back to 100.
    return DivideHalfUp(static_cast<std::int64_t>(recordValue) * procResolution, 500) - offset;
}

YInt32 ProcessingToRecordCoordinate(YInt32 processingValue, YInt32 procResolution, YInt32 offset)
{
    if (procResolution <= 0)
        return 0;
    return DivideHalfUp((static_cast<std::int64_t>(offset) + processingValue) * 500, procResolution);
}

// Takes the nearest lower processing pixel, without blending, and paints everything outside the
// crop white. Only imageWidth bytes of a row are written, so padding up to the stride keeps its
// content.
void WriteReturnedImage(YInt32 pw, YInt32 ph, const YByte* const* processing, const CropRectangle& crop,
                        YInt32 imageWidth, YInt32 imageHeight, YInt32 stride, YByte* pixels)
{
    for (YInt32 y = 0; y < imageHeight; ++y) {
        YByte* row = pixels + static_cast<std::int64_t>(y) * stride;
        const YInt32 r = y - crop.y0;
        // This test also keeps the divisions by crop.ch and crop.cw below from meeting a zero.
        if (r < 0 || r >= crop.ch || crop.cw <= 0 || pw <= 0 || ph <= 0) {
            std::memset(row, 255, static_cast<std::size_t>(imageWidth));
            continue;
        }
        // With 200 crop rows over 100 processing rows, r = 151 reads row 75; as r stays below
        // crop.ch, the index stays below ph.
        const YByte* source = processing[static_cast<std::int64_t>(r) * ph / crop.ch];
        for (YInt32 x = 0; x < imageWidth; ++x) {
            const YInt32 c = x - crop.x0;
            row[x] = c < 0 || c >= crop.cw ? 255 : source[static_cast<std::int64_t>(c) * pw / crop.cw];
        }
    }
}

} // namespace y::finger
