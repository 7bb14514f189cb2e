// The finger template's description for the shared record-list code, and the kind
// rule of saved finger records that the container shares.
#pragma once

#include "biometrics/templates/RecordList.h"

namespace y::templates {

extern const RecordListFormat fingerTemplateFormat;
extern const RecordListKind fingerTemplateKind;

// Whether a saved "YFR" record of which size bytes are at hand is a palm record:
// major version 3 or later (byte 3) with an impression type (byte 10) above 9. A
// record too short to hold those bytes counts as a finger record; its own reader
// refuses it later.
bool isPalmFingerRecord(const YByte* record, YSizeType size);

} // namespace y::templates
