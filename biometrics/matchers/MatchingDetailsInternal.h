// Making and clearing the fusion matcher's details, for the matcher and the reader.
#pragma once

#include "biometrics/matchers/YMatchingDetails.h"

namespace y::matchers {

// A zeroed record: score 0, no sub-records.
YResult YMatchingDetailsCreate(YMatchingDetails** ppDetails);

// Score 0, and each present sub-record cleared by its own clear.
void YMatchingDetailsClear(YMatchingDetails* pDetails);

} // namespace y::matchers
