// The engine's callback registration, over its event dispatcher.
#include "surveillance/SurveillanceInternal.h"

namespace {

// The removals leave the caller's error record as it is, so that a handler can remove
// itself without losing what it was about to report.
constexpr bool keepErrorRecord = false;

} // namespace

extern "C" {

// Registration goes through enterSurveillance, which yields null and fills result when the handle
// is bad, so the engine is touched only after that check. The callback, kind and userData go on
// unexamined, and the dispatcher's own code is the answer.
YResult YSurveillanceAddEventCallback(HYSurveillance hSurveillance, YSurveillanceEventCallback callback, YInt32 kind,
                                      void* userData)
{
    YResult result = 0;
    Surveillance* surveillance = enterSurveillance(hSurveillance, &result);
    if (surveillance == nullptr) return result;
    return EventDispatcherAddEventCallback(&surveillance->engine->dispatcher, callback, kind, userData);
}

YResult YSurveillanceRemoveEventCallback(HYSurveillance hSurveillance, YSurveillanceEventCallback callback,
                                         YInt32 kind, void* userData)
{
    YResult result = 0;
    // The third argument is false, so YErrorClear is skipped. Only a failed handle check writes to
    // the caller's error record here.
    Surveillance* surveillance = enterSurveillance(hSurveillance, &result, keepErrorRecord);
    if (surveillance == nullptr) return result;
    // No outcome is taken from the dispatcher, which is why removing a callback that was never
    // registered still ends in 0.
    EventDispatcherRemoveEventCallback(&surveillance->engine->dispatcher, callback, kind, userData);
    return 0;
}

YResult YSurveillanceAddIsRunningCallback(HYSurveillance hSurveillance, YSurveillanceIsRunningCallback callback,
                                          void* userData)
{
    YResult result = 0;
    Surveillance* surveillance = enterSurveillance(hSurveillance, &result);
    if (surveillance == nullptr) return result;
    return EventDispatcherAddIsRunningCallback(&surveillance->engine->dispatcher, callback, userData);
}

// Unlike the event removal, this one returns the dispatcher's code, so the caller learns when the
// pair of callback and userData was not found.
YResult YSurveillanceRemoveIsRunningCallback(HYSurveillance hSurveillance, YSurveillanceIsRunningCallback callback,
                                             void* userData)
{
    YResult result = 0;
    Surveillance* surveillance = enterSurveillance(hSurveillance, &result, keepErrorRecord);
    if (surveillance == nullptr) return result;
    return EventDispatcherRemoveIsRunningCallback(&surveillance->engine->dispatcher, callback, userData);
}

} // extern "C"
