#include "app/EngineTime.h"

#include "core/YDateTime.h"
#include "gui/wxYDateTime.h"

// The engine stamps each captured frame with the UTC clock; the same reading, converted
// as the binding converts event time stamps, puts "now" on their scale.
wxDateTime EngineNow()
{
    YDateTime ticks = 0;
    YDateTimeGetUtcNow(&ticks);
    return Yarvelle::wxYDateTimeFromTicks(ticks);
}
