#include "biometrics/extractors/face/eyes/RollStrip.h"

#include "biometrics/extractors/face/eyes/LocalContrastNormalize.h"
#include "biometrics/extractors/face/eyes/MirrorAsymmetry.h"
#include "biometrics/extractors/face/imaging/Rounding.h"
#include "core/YCheck.h"
#include "images/YImageCopy.h"

namespace {

using y::images::ImageHolder;
using y::images::imageOf;
using y::images::rowOf;

// The face box spans this share of its side on either side of the centre of a tile, so
// that the tile shows the face with some margin.
constexpr double tileHalfShare = 0.75;

// The part of a tile whose contrast is normalised, and the rows and mirror axes over
// which its symmetry is measured (tile coordinates).
constexpr YUInt32 contrastInset = 12;
constexpr YUInt32 contrastSize = 49;
constexpr YInt32 contrastRadius = 2;
constexpr YInt32 symmetryFirstRow = 16;
constexpr YInt32 symmetryLastRow = 56;
constexpr YInt32 symmetryReach = 19;
constexpr YInt32 symmetryAxes[] = {34, 36, 38};

// A size x size view of the strip at (left, top) of tile 0 that moves from tile to tile
// by changing its pixel address in place, so that the 41 tiles need one view object.
class TileView {
public:
    YResult create(const YImage& strip, YUInt32 left, YUInt32 top, YUInt32 size)
    {
        base_ = rowOf(strip, 0, top) + left;
        HYImage view = nullptr;
        Y_RETURN_IF_FAILED(YImageCreateWrapper(ypfGrayscale, size, size, strip.stride, 0, 0, base_, Y_FALSE, &view));
        view_.reset(view);
        return 0;
    }

    HYImage at(YInt32 tile) const
    {
        imageOf(view_.get())->planes[0] = base_ + size_t(tile) * rollTileSize;
        return view_.get();
    }

private:
    ImageHolder view_;
    YByte* base_ = nullptr;
};

} // namespace

YInt16 TurnedAngle(YInt16 angle, YInt32 delta)
{
    YInt32 turned = YInt32{angle} + delta;
    while (turned > INT16_MAX) turned -= 360;
    while (turned < INT16_MIN) turned += 360;
    return YInt16(turned);
}

RotatedPatch RollTilePatch(const YFaceRectangle& box, YInt16 roll, YDouble factor, YInt32 tile)
{
    RotatedPatch patch;
    patch.HalfWidth = TruncateToInt32(tileHalfShare * box.Width * factor + 0.5);
    patch.HalfHeight = TruncateToInt32(tileHalfShare * box.Height * factor + 0.5);
    patch.CenterX = RoundToInt32((box.X + 0.5 * box.Width) * factor);
    patch.CenterY = RoundToInt32((box.Y + 0.5 * box.Height) * factor);
    patch.Angle = TurnedAngle(roll, rollReach - tile);
    patch.Width = rollTileSize;
    patch.Height = rollTileSize;
    return patch;
}

YResult RollStrip::create()
{
    HYImage strip = nullptr;
    Y_RETURN_IF_FAILED(YImageCreate(ypfGrayscale, rollStripWidth, rollTileSize, rollStripWidth, 0, 0, &strip));
    strip_.reset(strip);
    return 0;
}

YResult RollStrip::sample(const ResampledRegion& region, const YFaceRectangle& box, YInt16 roll)
{
    TileView tile;
    Y_RETURN_IF_FAILED(tile.create(*imageOf(strip_.get()), 0, 0, rollTileSize));
    for (YInt32 k = 0; k < rollTileCount; ++k) {
        Y_RETURN_IF_FAILED(SampleRotatedPatchFromRegion(region, RollTilePatch(box, roll, region.Factor, k), tile.at(k)));
    }
    return 0;
}

YResult RollStrip::normalizeContrast()
{
    HYImage copy = nullptr;
    Y_RETURN_IF_FAILED(YImageClone(strip_.get(), &copy));
    const ImageHolder copyHolder(copy);
    TileView from;
    TileView into;
    Y_RETURN_IF_FAILED(from.create(*imageOf(copy), contrastInset, contrastInset, contrastSize));
    Y_RETURN_IF_FAILED(into.create(*imageOf(strip_.get()), contrastInset, contrastInset, contrastSize));
    for (YInt32 k = 0; k < rollTileCount; ++k) {
        Y_RETURN_IF_FAILED(LocalContrastNormalize(from.at(k), contrastRadius, into.at(k)));
    }
    return 0;
}

YResult RollStrip::asymmetries(YDouble (&sums)[rollTileCount]) const
{
    TileView tile;
    Y_RETURN_IF_FAILED(tile.create(*imageOf(strip_.get()), 0, 0, rollTileSize));
    for (YInt32 k = 0; k < rollTileCount; ++k) {
        sums[k] = 0;
        for (const YInt32 axis : symmetryAxes) {
            YDouble asymmetry = 0;
            Y_RETURN_IF_FAILED(
                MirrorAsymmetry(tile.at(k), symmetryFirstRow, symmetryLastRow, axis, symmetryReach, &asymmetry));
            sums[k] += asymmetry;
        }
    }
    return 0;
}
