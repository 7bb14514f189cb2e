// The base of every wrapper of one native object handle. A wrapper either claims its
// handle (frees it when destroyed) or not, and mirrors the native owner relation with a
// pointer to the owner's wrapper: itself for a self-owned object (a camera, a static
// image format), a wxYDummyObject made for an owner that no wrapper stands for, or one
// set with SetOwner or Own. Only the mirror changes; the native relation never does.
#pragma once

#include "core/YObject.h"

#include <wx/object.h>

namespace Yarvelle {

class wxYObject : public wxObject {
    wxDECLARE_ABSTRACT_CLASS(wxYObject);

public:
    // Checks the handle against requiredType and mirrors its native owner; with a NULL
    // requiredType neither happens. When a check fails, a handle that was to be claimed
    // is freed before the exception leaves.
    wxYObject(HYObject handle, HYType requiredType, bool claim);
    // Frees a claimed handle (YObjectFree, which leaves an owned object alone) and deletes
    // a dummy owner.
    ~wxYObject() override;

    wxYObject(const wxYObject&) = delete;
    wxYObject& operator=(const wxYObject&) = delete;

    // Takes over the freeing of the handle, once.
    virtual void Claim();
    // Records pValue as the mirror of the native owner; pValue's handle must be that owner,
    // and NULL is refused while a native owner exists.
    virtual void SetOwner(wxYObject* pValue);
    // Makes this wrapper the owner of pObject (pObject->SetOwner(this)).
    virtual void Own(wxYObject* pObject);
    // Clears the owner of an object that this wrapper owns and returns it; NULL gives NULL.
    virtual wxYObject* Disown(wxYObject* pObject);
    virtual HYObject GetHandle() const;

    bool IsClaimed() const { return claimed_; }
    wxYObject* GetOwner() const { return owner_; }

    // The core's checked type test; a failing test raises.
    static bool IsInstanceOf(HYObject handle, HYType type);

    // The native type whose instances this class wraps.
    static HYType NativeType();

private:
    void MirrorNativeOwner();
    void DeleteDummyOwner();

    HYObject handle_;
    bool claimed_;
    wxYObject* owner_;
};

// Stands for a native owner that no wrapper was given for, so that the owner relation
// is always mirrored. It never claims its handle.
class wxYDummyObject : public wxYObject {
    wxDECLARE_ABSTRACT_CLASS(wxYDummyObject);

public:
    explicit wxYDummyObject(HYObject handle);
};

} // namespace Yarvelle
