// The preparation of an eye image for the boundary search: deinterlacing and reduction
// of large images to about 240 rows. Internal to the iris extractor.
#pragma once

#include "biometrics/extractors/finger_iris/iris/IrisImages.h"
#include "biometrics/extractors/finger_iris/iris/IrisSegmentSettings.h"

namespace y::iris {

// Every odd row y with y < height - 1 becomes the mean of rows y - 1 and y + 1, rounded
// half up.
void DeinterlaceRows(ByteImage& image);

// The reduction factor n = (height + 120) / 240, at least 1.
int ReductionFactor(int height);

// The image of width/n x height/n pixels, each the mean of an n x n block rounded half
// up; columns and rows that do not fill a block are dropped (a side may become 0).
ByteImage ReduceImage(const ByteImage& image, int n);

// The search ranges for an image reduced by f (rows of the image over rows of the
// reduced one): each From divided by f rounded down, each To rounded up.
void ReduceSearchRanges(IrisSegmentSettings& settings, int f);

} // namespace y::iris
