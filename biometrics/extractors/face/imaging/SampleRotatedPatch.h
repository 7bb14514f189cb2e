// Cutting a rotated rectangle out of an 8-bit grayscale image onto a destination grid
// with bilinear interpolation.
#pragma once

#include "images/YImage.h"

#include <cmath>
#include <numbers>

// The patch is the 2 halfWidth x 2 halfHeight rectangle centred at (centerX, centerY)
// whose horizontal axis points along (cos angle, sin angle) in image coordinates (y
// downward, angle in degrees), so a positive angle turns it clockwise on screen. Sampling
// starts at its corner and steps 2 halfWidth / W along a destination row and
// 2 halfHeight / H from row to row, W x H being the destination's size; every
// destination pixel is written. A sample is the bilinear interpolation of its four
// neighbours (single precision, truncated), and 0 where those do not all lie inside the
// source: on or beyond the last column or row, left of or above the image, or beyond the
// int32 range. NULL pImage or pDestination -11, an image that is not 8-bit grayscale -10,
// a source without pixels -10 "pImage is invalid" (nothing written).
YResult SampleRotatedPatch(HYImage pImage, YInt32 centerX, YInt32 centerY, YInt16 angle, YInt32 halfWidth,
                           YInt32 halfHeight, HYImage pDestination);

// One patch as SampleRotatedPatch samples it: the rectangle and the destination's size.
struct RotatedPatch {
    YInt32 CenterX = 0;
    YInt32 CenterY = 0;
    YInt16 Angle = 0;
    YInt32 HalfWidth = 0;
    YInt32 HalfHeight = 0;
    YUInt32 Width = 0;
    YUInt32 Height = 0;
};

// Calls visit(column, row, x, y) for every destination pixel, row by row, with the
// source position (single precision) that SampleRotatedPatch samples for it. The
// sampler and whoever needs to know what it will read walk the same positions, computed
// by the same operations, so that both see the same floats.
template <typename Visit>
void ForEachPatchSamplePosition(const RotatedPatch& patch, Visit visit)
{
    const float theta = float(-patch.Angle) * std::numbers::pi_v<float> / 180.0f;
    const float cs = std::cos(theta);
    const float sn = std::sin(theta);
    const auto w = float(patch.Width);
    const auto h = float(patch.Height);
    const auto d = float(patch.HalfWidth);
    const auto e = float(patch.HalfHeight);

    const float x0 = float(patch.CenterX) - (e * sn + d * cs);
    const float y0 = float(patch.CenterY) + d * sn - e * cs;
    const float dxRow = 2 * e * sn / h;
    const float dyRow = 2 * e * cs / h;
    const float dxColumn = 2 * d * cs / w;
    const float dyColumn = -2 * d * sn / w;
    for (YUInt32 i = 0; i < patch.Height; ++i) {
        float x = x0 + float(i) * dxRow;
        float y = y0 + float(i) * dyRow;
        for (YUInt32 j = 0; j < patch.Width; ++j) {
            visit(j, i, x, y);
            x += dxColumn;
            y += dyColumn;
        }
    }
}

// Whether a sample at (x, y) reads pixels of an image of wholeWidth x wholeHeight: its
// 2 x 2 neighbourhood lies inside. Tested on the floats themselves (in double, where the
// limits are exact), so that far positions never reach an integer conversion that
// cannot hold them.
inline bool SampleReadsImage(float x, float y, double wholeWidth, double wholeHeight)
{
    return x >= 0.0f && double(x) < wholeWidth - 1 && y >= 0.0f && double(y) < wholeHeight - 1;
}

// The pixels a sampler reads: the whole image, or a held part of a larger (virtual)
// image whose first pixel lies at (Left, Top) of it. Samples are decided against the
// whole image's size, so a part that holds every pixel the patch reads gives exactly
// the samples of the whole image.
struct SampleSource {
    const YImage* Held = nullptr; // NULL when no pixel is held
    YInt64 Left = 0;
    YInt64 Top = 0;
    double WholeWidth = 0;
    double WholeHeight = 0;
};

// Samples the patch from the source into pDestination (an 8-bit grayscale image whose
// size is patch.Width x patch.Height). A sample whose neighbourhood lies inside the whole
// image but outside the held part (only possible for a part not made for this patch) is
// 0 as well. NULL pDestination -11, not 8-bit grayscale -10, a size other than the
// patch's -10 "pDestination is invalid".
YResult SampleRotatedPatchFrom(const SampleSource& source, const RotatedPatch& patch, HYImage pDestination);
