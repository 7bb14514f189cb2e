// The response magnitudes of a filter bank at its grid points: what the feature
// encoding turns into bits.
#pragma once

#include "biometrics/extractors/face/features/GaborFilterBank.h"
#include "images/YImage.h"

// Writes, for every grid point in point order, 1 + filters doubles: the norm (the square
// root of the sum of the squared magnitudes), then each filter's magnitude
// sqrt(Re^2 + Im^2) in filter order. pResponses must hold points x (1 + filters)
// doubles. NULL pImage, pBank or pResponses -11, an image that is not 8-bit grayscale
// -10, an image whose row stride differs from its width -10 "pImage is invalid"; an
// image the bank refuses fails with GaborFilterBankApply's result, without magnitudes;
// no memory -4.
YResult GaborResponsesCompute(HYImage pImage, const GaborFilterBank* pBank, YDouble* pResponses);
