// How little the picture around the face changes from frame to frame: the background
// term of a stream extraction's liveness score. A photograph held in front of the camera
// moves with its background; a live face moves against a still one. Internal to the
// face extractor.
#pragma once

#include "biometrics/extractors/face/YFaceDetection.h"
#include "images/YImage.h"

#include <vector>

// The integer means (sum / 16, truncated) of the 4 x 4 pixel blocks that lie wholly
// inside the 8-bit image, row by row: floor(height / 4) rows of floor(width / 4).
struct BlockAverages {
    YInt32 columns = 0;
    YInt32 rows = 0;
    std::vector<YInt32> means;
};

// Throws std::bad_alloc.
BlockAverages BlockAveragesOf(HYImage hImage);

// The region around two face rectangles, in pixels, edges included.
struct BackgroundRegion {
    YInt32 left, top, right, bottom;
};

// From the rectangle further left (the second on ties) 0.3 of its width further left, to
// 1.3 of its width right of its x for the rectangle reaching further right (the first
// only when strictly further); the same for top and bottom with the heights. Each 0.3 and
// 1.3 product is truncated toward zero.
BackgroundRegion BackgroundRegionOf(const YFaceRectangle& first, const YFaceRectangle& second);

// The mean absolute difference (integer division) of the blocks wholly above, below,
// left or right of the region; 0 when no block lies outside it. Both grids have one size.
YInt32 BackgroundDifference(const BlockAverages& current, const BlockAverages& earlier,
                            const BackgroundRegion& region);

// 30 minus the mean background difference (integer division) over the comparisons of
// each frame with the one before it and, from the sixth frame on, with the frame five
// back. 0 for fewer than 10 frames or when two consecutive frames differ in size.
// Throws std::bad_alloc.
YInt32 BackgroundStability(const HYImage* frames, const YFaceRectangle* rectangles, YInt32 n);
