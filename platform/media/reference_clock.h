// The system clock (CLSID_SystemClock): the monotonic clock in 100-nanosecond units.
// A graph that was given no clock of its own takes one when it first leaves Stopped.
#pragma once

#include "platform/media/interfaces.h"

namespace media {

HRESULT createSystemClock(IUnknown** object);

} // namespace media
