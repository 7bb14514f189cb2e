// The face template's description for the shared record-list code.
#pragma once

#include "biometrics/templates/RecordList.h"

namespace y::templates {

extern const RecordListFormat faceTemplateFormat;
extern const RecordListKind faceTemplateKind;

} // namespace y::templates
