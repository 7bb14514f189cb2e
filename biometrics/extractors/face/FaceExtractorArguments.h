// The argument checks shared by the extractors' public functions (face, iris, finger).
// Internal to the extractors.
#pragma once

#include "images/YImage.h"

// The image named `name` must be a YGrayscaleImage (NULL -11 "<name> is NULL", another
// type -10) with minimum pixel value 0 and maximum 255 (-10 "The specified <name> has
// non-default min or max value") and at most Y_USHORT_MAX pixels wide and high (-10 "The
// specified <name> width or height is greater than Y_USHORT_MAX"); each refusal names it.
YResult CheckExtractorImage(HYImage hImage, const YWChar* name);

// The image's horizontal and vertical resolutions must both lie within minimum..maximum
// pixels per inch, bounds included (-10 "The specified <name> horz or vert resolution is
// less than minimal acceptable value", or "... greater than maximal acceptable value").
// A NaN resolution is refused as too low. For images that CheckExtractorImage passed.
YResult CheckExtractorImageResolution(HYImage hImage, const YWChar* name, YSingle minimum, YSingle maximum);

// CheckExtractorImage of the argument hImage.
inline YResult CheckFaceImage(HYImage hImage) { return CheckExtractorImage(hImage, L"hImage"); }
