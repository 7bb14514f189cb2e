/*
 * Creates the library's objects by comparing the class name with three fixed names, and recognises
 * grabbers by the interfaces they answer to. Ownership of a created object passes to the caller.
 */
#include "modules/capture/CaptureFactory.h"

#include "modules/capture/BSimpleEnumerator.h"
#include "modules/capture/Capturer2.h"
#include "modules/capture/VideoGrabber2.h"

#include <cstring>
#include <new>

namespace capture {

namespace {

bool named(const char* className, const char* name)
{
    return std::strcmp(className, name) == 0;
}

} // namespace

IBCommonObj* Capturer2CreateObject(const char* className)
{
    if (className == nullptr) return nullptr;
    try {
        if (named(className, "Capturer2")) return new Capturer2;
        if (named(className, "VideoGrabber2")) return VideoGrabber2::create();
        if (named(className, "Enumerator")) {
            // These names repeat the branches above, so a new class must be added in both places.
            return new BSimpleEnumeratorObj("capturer2.dll", "2.0", {"Capturer2", "VideoGrabber2"});
        }
    } catch (const std::bad_alloc&) {
    }
    return nullptr;
}

bool IsVideoGrabber(IBCommonObj* object)
{
    if (object == nullptr) return false;
    try {
        // Capturer2 answers "Enumerator" too, so the second question is what singles out a
        // grabber.
        return object->QueryInterface("Enumerator") != nullptr && object->QueryInterface("IVideoGrabber2") != nullptr;
    } catch (...) {
        return false;
    }
}

} // namespace capture
