// The working strip of the roll refinement: the face sampled at 41 angles into 73 x 73
// tiles side by side in one 2993 x 73 image, so that one integral image serves every
// tile, with the per-tile steps that follow the sampling.
#pragma once

#include "biometrics/extractors/face/YFaceDetection.h"
#include "biometrics/extractors/face/imaging/ResampledRegion.h"
#include "images/YImageInternal.h"

// The largest roll correction, in degrees either way; tile k holds the face at the angle
// Roll + rollReach - k.
inline constexpr YInt32 rollReach = 20;
inline constexpr YInt32 rollTileCount = 2 * rollReach + 1;
inline constexpr YInt32 rollTileSize = 73;
inline constexpr YInt32 rollStripWidth = rollTileCount * rollTileSize;

// angle + delta in degrees as an int16, a turn of 360 taken off or added where the sum
// leaves the int16 range.
YInt16 TurnedAngle(YInt16 angle, YInt32 delta);

// The patch of tile k for the face box at the resampling factor: half sizes
// truncated(0.75 x side x factor + 0.5), centre rounded((corner + 0.5 x side) x factor),
// the angle Roll + rollReach - k, the tile's size.
RotatedPatch RollTilePatch(const YFaceRectangle& box, YInt16 roll, YDouble factor, YInt32 tile);

class RollStrip {
public:
    // The strip image, 2993 x 73 with stride 2993. -4 without memory.
    YResult create();

    // Samples every tile of the face from the region (laid out by RollTilePatch).
    YResult sample(const ResampledRegion& region, const YFaceRectangle& box, YInt16 roll);

    // The 49 x 49 centre of every tile (from (12, 12)) normalised by
    // LocalContrastNormalize of radius 2, read from a copy of the strip.
    YResult normalizeContrast();

    // For every tile the sum of MirrorAsymmetry over rows 16 to 56 with reach 19 about
    // the columns 34, 36 and 38.
    YResult asymmetries(YDouble (&sums)[rollTileCount]) const;

    HYImage image() const { return strip_.get(); }

private:
    y::images::ImageHolder strip_;
};
