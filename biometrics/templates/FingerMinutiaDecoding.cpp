#include "biometrics/templates/FingerMinutiaDecoding.h"

#include "core/YCheck.h"

namespace y::templates {

// No saved finger record format is read yet, so no sub-record holds stored minutiae
// and no stored version has a decoder.
YResult decodeStoredMinutiae(YFingerRecord&, YFingerSubRecord&) { return raise(Y_ERROR_NOT_IMPLEMENTED); }

} // namespace y::templates
