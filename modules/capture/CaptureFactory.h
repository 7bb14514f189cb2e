// The capturer2 library's factory: objects by class name.
#pragma once

#include "modules/capture/BCommon.h"

namespace capture {

// "Capturer2" → a new capturer; "VideoGrabber2" → a new capture-device grabber;
// "Enumerator" → a new enumerator of these class names ("capturer2.dll", "2.0"); any
// other name (compared exactly) or a failed allocation → NULL. The caller releases the
// object.
IBCommonObj* Capturer2CreateObject(const char* className);

// True when the object answers both "Enumerator" and "IVideoGrabber2"; an exception
// raised by either question counts as false.
bool IsVideoGrabber(IBCommonObj* object);

} // namespace capture
