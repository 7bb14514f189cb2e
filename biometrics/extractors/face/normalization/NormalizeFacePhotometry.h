// The photometric normalisation: the face made independent of lighting by the filters of
// the imaging library, switched on and sized by the extraction parameters.
#pragma once

#include "biometrics/extractors/face/ExtractionBlock.h"
#include "images/YImage.h"

// Stretches the grey levels (1 percent cut at each end), then applies the switched-on
// self-quotient image, local histogram equalisation and local normalisation (target mean
// 128, gain 128): each to the stretched image with the results averaged (rounded) when
// SumPhotometricNormalizations is set, otherwise one after the other. With
// UsePhnSumOfLheAndLN the destination is instead the mean of the local histogram
// equalisation and its local normalisation. Source and destination are 8-bit grayscale
// images of one size whose stride equals their width. NULL arguments -11; sizes that
// differ or a stride that is not the width -10; summing with no filter switched on, or
// together with UsePhnSumOfLheAndLN, -5; no memory -4.
YResult NormalizeFacePhotometry(HYImage pImageSrc, const ExtractionBlock* pParams, HYImage pImageDst);
