// The iris template's description for the shared record-list code.
#pragma once

#include "biometrics/templates/RecordList.h"

namespace y::templates {

extern const RecordListFormat irisTemplateFormat;
extern const RecordListKind irisTemplateKind;

} // namespace y::templates
