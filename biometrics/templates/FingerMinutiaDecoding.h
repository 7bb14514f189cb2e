// Decoding the minutiae (and ridge counts) that a read with ytfNoCopy left in the
// caller's buffer, by the stored major version kept in the record's read context.
#pragma once

#include "biometrics/templates/FingerRecordInternal.h"

namespace y::templates {

// Fills the sub-record's lists from its stored minutiae and marks it decoded; a
// stored major version without a decoder gives -5.
YResult decodeStoredMinutiae(YFingerRecord& record, YFingerSubRecord& subRecord);

} // namespace y::templates
