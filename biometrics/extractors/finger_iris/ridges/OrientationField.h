// The ridge orientation field on a block grid and per pixel, the foreground
// segmentation that follows from its coherence, and the two image-wide values the
// finger record keeps: the quality (mean coherence of the usable area) and G (the share
// of usable pixels on a ridge edge of the binary image).
//
// The operations check no arguments: the extraction passes hand them images of the
// sizes given. Windows are clipped at the image edge, so small images are legal. Sums
// of moments, counts and thresholds are 64-bit: one block's 3 x 3 window of sharp
// ridges already passes 2^31.
#pragma once

#include "biometrics/extractors/finger_iris/ridges/RowImage.h"
#include "biometrics/templates/YFingerRecord.h"

namespace y::ridges {

// Block sides of the normal and the light extraction paths.
constexpr YInt32 normalBlockSize = 16;
constexpr YInt32 lightBlockSize = 8;

// bw = w / blockSize, bh = h / blockSize: the pixels right of and below the last whole
// block belong to no block.
void GetBlockGridSize(YInt32 w, YInt32 h, YInt32 blockSize, YInt32* pBw, YInt32* pBh);

// Per block, the orientation and coherence of the gradient moments of the 3 x 3 blocks
// around it (those inside the grid), averaged over the fixed (3 * blockSize)^2 pixels.
// Column 0, row 0, the last column and the last row of the image have no gradient.
// Bit 7 is clear in every output byte. -4 without memory.
YResult ComputeBlockOrientations(YInt32 blockSize, YInt32 w, YInt32 h, const YByte* const* grey, YInt32 bw,
                                 YInt32 bh, RowArray blockOrientations, RowArray blockCoherences, YInt32 minModule,
                                 bool oldOrients);

// Sets bit 7 of every block whose clipped 3 x 3 neighbourhood (itself included) holds
// at most 4 blocks of coherence above minCoherence; the marks do not change the counts.
void MarkBadBlocks(YInt32 bw, YInt32 bh, RowArray blockOrientations, const YByte* const* blockCoherences,
                   YInt32 minCoherence);

// Per pixel, the orientation and coherence of the gradient moments of the (2r + 1)^2
// window around it, averaged over the fixed (2r + 1)^2 pixels. The grey image is
// replaced by the coherence image; bit 7 is clear in every orientation byte. The cost
// per pixel does not depend on r. -4 without memory.
YResult ComputePixelOrientations(YInt32 w, YInt32 h, RowArray grey, RowArray orientations, YInt32 r,
                                 YInt32 minModule, bool oldOrients);

// Whether a core, delta or double core of the record lies at squared distance below
// radius^2 from (x, y).
bool IsNearSingularPoint(YInt32 radius, const YFingerRecord& record, YInt32 x, YInt32 y);

// Sets bit 7 of every pixel that neither has more than (2a + 1)^2 / 2 pixels of
// coherence above minCoherence in its clipped (2a + 1)^2 window nor lies near one of
// the record's singular points (radius spDistance), and writes the mean coherence of
// the others (0 when none) to *pQuality. -4 without memory.
YResult MarkBadArea(YInt32 w, YInt32 h, RowArray orientations, const YByte* const* coherences,
                    const YFingerRecord& record, YInt32 a, YInt32 minCoherence, YInt32 spDistance, YByte* pQuality);

// 255 times the share of the usable interior pixels (bit 7 clear) whose 3 x 3
// neighbourhood of the binary image is neither all ridge nor all valley; 0 when none is
// usable.
YInt32 ComputeRecordG(YInt32 w, YInt32 h, const YByte* const* binary, const YByte* const* orientations);

// The same share on the light path's grid of half-pixel samples, each weighing its own
// pixel 4, the horizontal and vertical neighbours on its side 2 and the diagonal one 1.
YInt32 ComputeRecordGLight(YInt32 w, YInt32 h, const YByte* const* binary, const YByte* const* orientations);

} // namespace y::ridges
