// The libraries' date-time values (100 ns ticks since 0001-01-01) as wxDateTime.
#pragma once

#include "core/YDateTime.h"

#include <wx/datetime.h>

namespace Yarvelle {

// The instant of ticks, rounded to the nearest millisecond (half a millisecond up), made
// a wxDateTime and shifted by MakeTimezone(GMT0), as the application shows it. Ticks
// before 1970-01-01 raise wxYOverflowException.
wxDateTime wxYDateTimeFromTicks(YDateTime ticks);

} // namespace Yarvelle
