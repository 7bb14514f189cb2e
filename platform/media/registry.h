// The class registry: CoCreateInstance makes objects of the classes listed here. The
// layer lists its own (the filter graph, the null renderer, the system clock, the
// capture graph builder); the libraries built on it add theirs. Classes marked
// intermediate are the filters that a graph's Connect may insert between two pins that
// do not connect directly, tried in the order they were registered. Classes marked
// source read files (IFileSourceFilter); a graph's AddSourceFilter tries them in
// registration order.
#pragma once

#include "platform/media/com.h"

#include <string>
#include <vector>

namespace media {

// Makes a new object of the class with the creator's one reference in *object.
using ClassFactory = HRESULT (*)(IUnknown** object);

enum class ClassKind { plain, intermediate, source };

struct RegisteredClass {
    CLSID clsid;
    std::wstring name; // the name a graph gives a filter of the class that it adds itself
    ClassFactory factory;
    ClassKind kind;
};

// E_INVALIDARG for a NULL factory or a class id already registered.
HRESULT registerMediaClass(const CLSID& clsid, const wchar_t* name, ClassFactory factory, ClassKind kind);
// S_FALSE when the class was not registered.
HRESULT unregisterMediaClass(const CLSID& clsid);

// The classes of one kind, in registration order.
std::vector<RegisteredClass> mediaClassesOfKind(ClassKind kind);
// The intermediate classes, in registration order.
std::vector<RegisteredClass> intermediateMediaClasses();

} // namespace media
