// Making and clearing iris template matching details, for the iris template matcher
// and the readers (and for the fusion matcher's details, which hold them).
#pragma once

#include "biometrics/matchers/YirissMatchingDetails.h"

namespace y::matchers {

// The most records of an iris template, hence of items.
constexpr YInt32 maxIrissMatchingItems = 255;

// A cleared record with itemCount items (0 to 255) and no item details; another
// count -12.
YResult YirissMatchingDetailsCreate(YInt32 itemCount, YirissMatchingDetails** ppDetails);

// Score 0; every item score 0, index -1 and its details' score 0.
void YirissMatchingDetailsClear(YirissMatchingDetails* pDetails);

} // namespace y::matchers
