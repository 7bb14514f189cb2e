// The argument checks shared by the face extractor's public functions. Internal to the
// face extractor.
#pragma once

#include "images/YImage.h"

// hImage must be a YGrayscaleImage (NULL -11, another type -10) with minimum pixel value
// 0 and maximum 255 (-10 "The specified hImage has non-default min or max value") and at
// most Y_USHORT_MAX pixels wide and high (-10 "The specified hImage width or height is
// greater than Y_USHORT_MAX"); each refusal names hImage.
YResult CheckFaceImage(HYImage hImage);
