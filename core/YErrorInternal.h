// Pieces of the error record shared between the core's error sources.
#pragma once

#include "core/YTypes.h"

namespace y::detail {

// Replaces the thread's record with one that takes over the given heap texts. A wanted
// text that is NULL (its conversion failed) leaves the thread without a record.
void setSystemError(YResult code, YWChar* message, YWChar* paramName, bool paramWanted, YWChar* externalCall,
                    bool externalWanted, YInt32 externalCode);

} // namespace y::detail

namespace y::detail {

// YErrorSetSys with the parameter name given as wide text.
void setSysErrorW(YResult code, int errnoValue, const YWChar* paramName, const char* externalCall);

} // namespace y::detail
