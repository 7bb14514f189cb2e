// Removal of the comb pattern of interlaced frames.
#pragma once

#include "images/YImage.h"

// In place: every odd line that has a line on both sides becomes the rounded-up mean
// of those two, (before + after + 1) >> 1, pixel by pixel. Lines are rows, or columns
// when vertically is set; even lines and a last odd line stay as they are. NULL pImage
// -11 "pImage is NULL", an image that is not 8-bit grayscale -10.
YResult DeinterlaceImage(HYImage pImage, YBool vertically);
