// The roots of the MxPEG class library: every class derives from mxmObject, every
// abstract interface of the library from mxmInterface. Both only give a virtual
// destructor, so that any object can be deleted through its root.
#pragma once

class mxmObject {
public:
    mxmObject() = default;
    mxmObject(const mxmObject&) = default;
    mxmObject& operator=(const mxmObject&) = default;
    virtual ~mxmObject() = default;
};

class mxmInterface {
public:
    virtual ~mxmInterface() = default;
};
