// Time spans: construction from parts and from floating-point counts, part and total
// getters.
#include "core/YTimeSpan.h"

#include "core/YCheck.h"
#include "core/YTimeInternal.h"

#include <cmath>

using namespace y::time;

namespace {

// The parts summed in 64-bit arithmetic, so large day counts cannot wrap.
YInt64 totalMilliseconds(YInt32 days, YInt32 hours, YInt32 minutes, YInt32 seconds, YInt32 milliseconds)
{
    YInt64 totalSeconds = static_cast<YInt64>(days) * 86400 + static_cast<YInt64>(hours) * 3600 +
                          static_cast<YInt64>(minutes) * 60 + seconds;
    return totalSeconds * 1000 + milliseconds;
}

bool fitsSpan(YInt64 milliseconds)
{
    return milliseconds >= -maxSpanMilliseconds && milliseconds <= maxSpanMilliseconds;
}

YResult fromUnits(YDouble value, YDouble unitMilliseconds, YTimeSpan* pTimeSpan)
{
    Y_CHECK_NOT_NULL(pTimeSpan);
    if (std::isnan(value)) return y::raiseNaN(L"value");
    YDouble scaled = value * unitMilliseconds;
    YDouble rounded = value >= 0 ? scaled + 0.5 : scaled - 0.5;
    // Checked as a double before the conversion, so infinities and values beyond any
    // integer never reach it; the bound is the first count that truncates past the
    // longest span.
    constexpr YDouble bound = static_cast<YDouble>(maxSpanMilliseconds + 1);
    if (!(rounded > -bound && rounded < bound)) return y::raise(Y_ERROR_OVERFLOW);
    *pTimeSpan = static_cast<YInt64>(rounded) * ticksPerMillisecond;
    return Y_OK;
}

} // namespace

extern "C" {

YResult YTimeSpanCreate(YInt32 days, YInt32 hours, YInt32 minutes, YInt32 seconds, YInt32 milliseconds,
                        YTimeSpan* pTimeSpan)
{
    Y_CHECK_NOT_NULL(pTimeSpan);
    YInt64 total = totalMilliseconds(days, hours, minutes, seconds, milliseconds);
    if (!fitsSpan(total)) return y::raise(Y_ERROR_OVERFLOW);
    *pTimeSpan = total * ticksPerMillisecond;
    return Y_OK;
}

YBool YTimeSpanIsValid(YInt32 days, YInt32 hours, YInt32 minutes, YInt32 seconds, YInt32 milliseconds)
{
    return fitsSpan(totalMilliseconds(days, hours, minutes, seconds, milliseconds)) ? Y_TRUE : Y_FALSE;
}

YResult YTimeSpanFromDays(YDouble value, YTimeSpan* pTimeSpan) { return fromUnits(value, 86400000, pTimeSpan); }
YResult YTimeSpanFromHours(YDouble value, YTimeSpan* pTimeSpan) { return fromUnits(value, 3600000, pTimeSpan); }
YResult YTimeSpanFromMinutes(YDouble value, YTimeSpan* pTimeSpan) { return fromUnits(value, 60000, pTimeSpan); }
YResult YTimeSpanFromSeconds(YDouble value, YTimeSpan* pTimeSpan) { return fromUnits(value, 1000, pTimeSpan); }
YResult YTimeSpanFromMilliseconds(YDouble value, YTimeSpan* pTimeSpan) { return fromUnits(value, 1, pTimeSpan); }

// Signed divisions truncate toward zero, so every part of a negative span is zero or
// negative.
YInt32 YTimeSpanGetDays(YTimeSpan timeSpan) { return static_cast<YInt32>(timeSpan / ticksPerDay); }
YInt32 YTimeSpanGetHours(YTimeSpan timeSpan) { return static_cast<YInt32>(timeSpan / ticksPerHour % 24); }
YInt32 YTimeSpanGetMinutes(YTimeSpan timeSpan) { return static_cast<YInt32>(timeSpan / ticksPerMinute % 60); }
YInt32 YTimeSpanGetSeconds(YTimeSpan timeSpan) { return static_cast<YInt32>(timeSpan / ticksPerSecond % 60); }
YInt32 YTimeSpanGetMilliseconds(YTimeSpan timeSpan)
{
    return static_cast<YInt32>(timeSpan / ticksPerMillisecond % 1000);
}

void YTimeSpanGetParts(YTimeSpan timeSpan, YInt32* pDays, YInt32* pHours, YInt32* pMinutes, YInt32* pSeconds,
                       YInt32* pMilliseconds)
{
    if (pDays != nullptr) *pDays = YTimeSpanGetDays(timeSpan);
    if (pHours != nullptr) *pHours = YTimeSpanGetHours(timeSpan);
    if (pMinutes != nullptr) *pMinutes = YTimeSpanGetMinutes(timeSpan);
    if (pSeconds != nullptr) *pSeconds = YTimeSpanGetSeconds(timeSpan);
    if (pMilliseconds != nullptr) *pMilliseconds = YTimeSpanGetMilliseconds(timeSpan);
}

YDouble YTimeSpanGetTotalDays(YTimeSpan timeSpan) { return static_cast<YDouble>(timeSpan) * (1.0 / ticksPerDay); }
YDouble YTimeSpanGetTotalHours(YTimeSpan timeSpan) { return static_cast<YDouble>(timeSpan) * (1.0 / ticksPerHour); }
YDouble YTimeSpanGetTotalMinutes(YTimeSpan timeSpan)
{
    return static_cast<YDouble>(timeSpan) * (1.0 / ticksPerMinute);
}
YDouble YTimeSpanGetTotalSeconds(YTimeSpan timeSpan)
{
    return static_cast<YDouble>(timeSpan) * (1.0 / ticksPerSecond);
}

YDouble YTimeSpanGetTotalMilliseconds(YTimeSpan timeSpan)
{
    YDouble total = static_cast<YDouble>(timeSpan) * (1.0 / ticksPerMillisecond);
    constexpr YDouble limit = static_cast<YDouble>(maxSpanMilliseconds);
    return total > limit ? limit : total < -limit ? -limit : total;
}

} // extern "C"
