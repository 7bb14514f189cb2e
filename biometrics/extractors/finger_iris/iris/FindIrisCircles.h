// The circle search: the pupil and iris boundaries of a grayscale eye image as circles.
#pragma once

#include "biometrics/extractors/finger_iris/iris/IrisImages.h"
#include "biometrics/extractors/finger_iris/iris/IrisSegmentSettings.h"
#include "biometrics/templates/YIrisRecord.h"

namespace y::iris {

// Fills specular highlights (pixels above `threshold`, dilated by `dilation`) row by row
// with the line between the unmarked pixels around each run shorter than maxRun
// (k < l + maxRun). Returns the marks with those of the longer runs closed at both ends
// (left as they are) cleared.
// Marks every pixel within `radius` (a square) of a marked pixel.
ByteImage DilateMarks(const ByteImage& marks, int radius);

ByteImage FillHighlights(ByteImage& image, int threshold, int dilation, int maxRun);

// Stretches the grey levels linearly to 0..255; an image of one level is left as it is.
void StretchContrast(ByteImage& image);

// Sets the record's InnerCircle and OuterCircle (found 0 for a boundary not found).
// 0, or -4 when memory runs out (an accumulator above 1 GB included).
YResult FindIrisCircles(const ByteImage& image, YIrisRecord* pRecord, const IrisSegmentSettings& settings);

} // namespace y::iris
