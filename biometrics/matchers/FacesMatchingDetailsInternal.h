// Making and clearing face matching details, for the face template matcher and the
// readers (and for the fusion matcher's details, which hold one).
#pragma once

#include "biometrics/matchers/YfacesMatchingDetails.h"

namespace y::matchers {

// The most records of a face template, hence of items.
constexpr YInt32 maxFacesMatchingItems = 255;

// A cleared record with itemCount items (0 to 255), or without items for -1, as a
// reader needs before it knows the count; another count -12.
YResult YfacesMatchingDetailsCreate(YInt32 itemCount, YfacesMatchingDetails** ppDetails);

// Score 0.0 and index -1, in the record and in every item.
void YfacesMatchingDetailsClear(YfacesMatchingDetails* pDetails);

} // namespace y::matchers
