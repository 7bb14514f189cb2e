/*
 * Converts tick counts to wxDateTime in integer arithmetic, splitting them into whole seconds and
 * milliseconds.
 */
#include "gui/wxYDateTime.h"

#include "gui/wxYException.h"

namespace Yarvelle {

namespace {

constexpr YInt64 ticksTo1970 = 621355968000000000LL; // from 0001-01-01 to 1970-01-01
constexpr YInt64 ticksPerSecond = 10000000;
constexpr YInt64 ticksPerMillisecond = 10000;

} // namespace

wxDateTime wxYDateTimeFromTicks(YDateTime ticks)
{
    if (ticks < ticksTo1970) wxYException::RaiseOverflow();
    const YInt64 t = ticks - ticksTo1970;
    YInt64 seconds = t / ticksPerSecond;
    YInt64 milliseconds = (t - seconds * ticksPerSecond) / ticksPerMillisecond;
    const YInt64 remainder = t - (seconds * 1000 + milliseconds) * ticksPerMillisecond;
    // Rounding can fill the second, and 1000 is no valid millisecond: t = 9995000 gives 0 s, 999
    // ms and remainder 5000, which becomes 1 s, 0 ms.
    if (remainder >= ticksPerMillisecond / 2 && ++milliseconds == 1000) {
        milliseconds = 0;
        ++seconds;
    }
    wxDateTime result(wxLongLong(seconds * 1000));
    result.SetMillisecond(static_cast<wxDateTime::wxDateTime_t>(milliseconds));
    result.MakeTimezone(wxDateTime::GMT0, false);
    return result;
}

} // namespace Yarvelle
