// The capture library's object model, lighter than COM: an object carries several
// interfaces, each an abstract class whose operations stand in a fixed order; callers
// ask an object for an interface by its ASCII name, and there is no reference count.
// The creator of an object owns it and releases it once; interface pointers obtained by
// name are views of the same object, invalid once it is released.
#pragma once

#include <cstdint>

namespace capture {

// The first operations of every library interface. All interfaces of one object answer
// them alike.
class IBCommon {
public:
    // Destroys the whole object; bit 0 of flags also frees its memory.
    virtual void Destroy(int flags) = 0;
    // Static ASCII name and version of the interface or object.
    virtual const char* GetName() = 0;
    virtual const char* GetVersion() = 0;
    // Text for a result code, and for the object's last result code.
    virtual const char* GetErrorDescription(int code) = 0;
    virtual const char* GetLastErrorDescription() = 0;
    virtual int GetLastError() = 0;

protected:
    ~IBCommon() = default;
};

// The object's own interface, the one that factories hand out.
class IBCommonObj {
public:
    virtual void Destroy(int flags) = 0;
    // The named interface of this object (names compared exactly), or NULL.
    virtual IBCommon* QueryInterface(const char* name) = 0;
    // Destroys the object at once; 0.
    virtual int Release() = 0;

protected:
    ~IBCommonObj() = default;
};

// A walk over a list of names: Reset("*"), then GetCurrent / Next until Next gives 1.
class IBEnumerator : public IBCommon {
public:
    // Only the filter "*" is accepted: the cursor moves to the first name and 0 is
    // returned; any other filter gives 1 and leaves the cursor.
    virtual int Reset(const char* filter) = 0;
    // 1 when the cursor is (or, after advancing, now is) past the last name, else 0.
    virtual int Next() = 0;
    // 1 for a NULL pSize or a cursor past the end. Otherwise *pSize = name length + 1
    // and, with a buffer, the name copied into it (never more than bufferLength bytes,
    // terminated); 0.
    virtual int GetCurrent(char* buffer, int* pSize, int bufferLength) = 0;

protected:
    ~IBEnumerator() = default;
};

// The named interface of an object as its own type: the name must be the one under
// which the object hands out an Interface.
template <class Interface>
Interface* interfaceOf(IBCommonObj* object, const char* name)
{
    return object == nullptr ? nullptr : static_cast<Interface*>(object->QueryInterface(name));
}

// The body of every Destroy(flags): destruct, and free the memory when bit 0 is set.
template <class Object>
void destroyObject(Object* object, int flags)
{
    if (flags & 1) {
        delete object;
    } else {
        object->~Object();
    }
}

} // namespace capture
