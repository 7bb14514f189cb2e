/*
 * Scores how steady the picture outside the face stays over a run of frames. Each frame is reduced
 * once to a grid of block means, and two grids are compared outside the region spanned by the face
 * rectangles of the two frames. A short queue of grids supplies the previous frame and the one
 * five frames back. The differences add up to one mean, which is taken from a fixed ceiling, so a
 * higher result means a steadier background.
 */
#include "biometrics/extractors/face/BackgroundStability.h"

#include "images/YImageInternal.h"

#include <cstdlib>
#include <deque>

namespace {

constexpr YUInt32 blockSide = 4;
constexpr YInt32 blockPixels = 16;
constexpr YInt32 fewestFrames = 10;
constexpr YInt32 stableBackground = 30;
// A frame is also compared with the frame this many before the one it follows.
constexpr YInt32 historyLength = 4;
constexpr YDouble marginShare = 0.3;
constexpr YDouble extentShare = 1.3;

YInt32 truncatedShare(YDouble share, YInt32 length) { return static_cast<YInt32>(share * length); }

bool sameSize(HYImage first, HYImage second)
{
    const YImage& a = *y::images::imageOf(first);
    const YImage& b = *y::images::imageOf(second);
    return a.width == b.width && a.height == b.height;
}

} // namespace

BlockAverages BlockAveragesOf(HYImage hImage)
{
    const YImage& image = *y::images::imageOf(hImage);
    BlockAverages grid;
    grid.columns = static_cast<YInt32>(image.width / blockSide);
    grid.rows = static_cast<YInt32>(image.height / blockSide);
    // The zero fill matters because the pixel rows are added into these cells. An image under 4
    // pixels wide or high gives an empty grid, which later compares as no difference.
    grid.means.assign(static_cast<size_t>(grid.columns) * static_cast<size_t>(grid.rows), 0);
    for (YInt32 r = 0; r < grid.rows; ++r) {
        YInt32* means = grid.means.data() + static_cast<size_t>(r) * static_cast<size_t>(grid.columns);
        for (YUInt32 dy = 0; dy < blockSide; ++dy) {
            const YByte* row = y::images::rowOf(image, 0, static_cast<YUInt32>(r) * blockSide + dy);
            for (YInt32 c = 0; c < grid.columns; ++c) {
                for (YUInt32 dx = 0; dx < blockSide; ++dx) means[c] += row[static_cast<YUInt32>(c) * blockSide + dx];
            }
        }
        // Divides once all four pixel rows are in. A cell then holds at most 16 * 255 = 4080, well
        // within 32 bits.
        for (YInt32 c = 0; c < grid.columns; ++c) means[c] /= blockPixels;
    }
    return grid;
}

BackgroundRegion BackgroundRegionOf(const YFaceRectangle& first, const YFaceRectangle& second)
{
    const YFaceRectangle& leftmost = first.X < second.X ? first : second;
    const YFaceRectangle& rightmost = first.X + first.Width > second.X + second.Width ? first : second;
    const YFaceRectangle& topmost = first.Y < second.Y ? first : second;
    const YFaceRectangle& lowest = first.Y + first.Height > second.Y + second.Height ? first : second;
    // The right and bottom edges are measured from a rectangle's origin, so 1.3 leaves the same
    // 0.3 margin beyond its far side. With X 100 and width 64 in both frames, left is 100 - 19 =
    // 81 and right is 100 + 83 = 183.
    return {leftmost.X - truncatedShare(marginShare, leftmost.Width),
            topmost.Y - truncatedShare(marginShare, topmost.Height),
            rightmost.X + truncatedShare(extentShare, rightmost.Width),
            lowest.Y + truncatedShare(extentShare, lowest.Height)};
}

YInt32 BackgroundDifference(const BlockAverages& current, const BlockAverages& earlier,
                            const BackgroundRegion& region)
{
    YInt64 sum = 0;
    YInt64 counted = 0;
    for (YInt32 r = 0; r < current.rows; ++r) {
        const YInt64 y = static_cast<YInt64>(r) * blockSide;
        // y + 3 is the block's last pixel row. With top 10, the block at 4 to 7 lies outside,
        // while the one at 8 to 11 touches the region and is skipped unless its columns clear it.
        const bool outsideRows = y + 3 < region.top || y > region.bottom;
        for (YInt32 c = 0; c < current.columns; ++c) {
            const YInt64 x = static_cast<YInt64>(c) * blockSide;
            if (!outsideRows && !(x + 3 < region.left || x > region.right)) continue;
            // One index serves both grids, which is why they must have the same size.
            const size_t at = static_cast<size_t>(r) * static_cast<size_t>(current.columns) + static_cast<size_t>(c);
            sum += std::abs(current.means[at] - earlier.means[at]);
            ++counted;
        }
    }
    return counted == 0 ? 0 : static_cast<YInt32>(sum / counted);
}

YInt32 BackgroundStability(const HYImage* frames, const YFaceRectangle* rectangles, YInt32 n)
{
    // Besides setting the shortest usable stream, this keeps the divisor at the end above zero.
    if (n < fewestFrames) return 0;
    // Equal neighbours all along the stream mean that every pair compared below matches, including
    // frames five apart.
    for (YInt32 j = 0; j + 1 < n; ++j) {
        if (!sameSize(frames[j], frames[j + 1])) return 0;
    }
    // The grids of frames j - 4 .. j while frame j + 1 is compared: the previous frame's
    // at the back, the oldest of the four held before it at the front.
    std::deque<BlockAverages> held;
    held.push_back(BlockAveragesOf(frames[0]));
    YInt64 sum = 0;
    YInt64 comparisons = 0;
    for (YInt32 j = 0; j + 1 < n; ++j) {
        BlockAverages next = BlockAveragesOf(frames[j + 1]);
        sum += BackgroundDifference(next, held.back(), BackgroundRegionOf(rectangles[j], rectangles[j + 1]));
        ++comparisons;
        // The first such step is j = 4, when the queue holds frames 0 to 4. Ten frames give 9
        // neighbour comparisons and 5 of these, 14 in all.
        if (j >= historyLength) {
            // The second comparison is with frame j - 4, the oldest of the four grids held
            // before frame j, over the region of the rectangles of frames j + 1 and j - 4:
            // the grid and the rectangle of one frame, five frames back.
            sum += BackgroundDifference(next, held.front(),
                                        BackgroundRegionOf(rectangles[j + 1], rectangles[j - historyLength]));
            ++comparisons;
        }
        // Moves the grid away, so both comparisons have to come first.
        held.push_back(std::move(next));
        if (held.size() > historyLength + 1) held.pop_front();
    }
    // Can go below zero: a mean difference of 40 gives -10.
    return stableBackground - static_cast<YInt32>(sum / comparisons);
}
