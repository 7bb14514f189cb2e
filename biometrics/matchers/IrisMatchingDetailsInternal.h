// The saved form of iris record matching details through a binary writer or reader,
// for the records that nest them (the iris template matcher's details).
//
// Internal to the matchers library.
#pragma once

#include "biometrics/matchers/YIrisMatchingDetails.h"
#include "core/YBinaryReader.h"
#include "core/YBinaryWriter.h"

namespace y::matchers {

YResult writeIrisMatchingDetails(HYBinaryWriter hWriter, const YIrisMatchingDetails& details);
YResult readIrisMatchingDetails(HYBinaryReader hReader, YIrisMatchingDetails** ppDetails);

} // namespace y::matchers
