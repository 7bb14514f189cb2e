/*
 * Ties a C++ wrapper to a native handle and keeps a pointer to the owner's wrapper in step with
 * the native owner. Construction checks the type, then MirrorNativeOwner asks the library for the
 * owner and stands in a dummy where needed. SetOwner and Own later replace that dummy with a real
 * wrapper, after comparing handles with the library's answer. Only dummies are deleted through the
 * owner pointer; real owners belong to someone else.
 */
#include "gui/wxYObject.h"

#include "gui/wxYException.h"

namespace Yarvelle {

wxIMPLEMENT_ABSTRACT_CLASS(wxYObject, wxObject);
wxIMPLEMENT_ABSTRACT_CLASS(wxYDummyObject, wxYObject);

namespace {

// Taken before the application starts, as every wrapper class takes its native type.
const HYType objectNativeType = YObjectTypeDescriptor();

HYType nativeTypeOf(HYObject handle)
{
    HYType type = nullptr;
    wxYException::CheckResult(YObjectGetType(handle, &type));
    return type;
}

HYObject nativeOwnerOf(HYObject handle)
{
    HYObject owner = nullptr;
    wxYException::CheckResult(YObjectGetOwner(handle, &owner));
    return owner;
}

bool isDummy(const wxYObject* object)
{
    return object != nullptr && object->GetClassInfo() == wxCLASSINFO(wxYDummyObject);
}

} // namespace

HYType wxYObject::NativeType() { return objectNativeType; }

wxYObject::wxYObject(HYObject handle, HYType requiredType, bool claim)
    : handle_(handle), claimed_(claim), owner_(nullptr)
{
    // Without a required type even a NULL handle is accepted, and the owner stays NULL whatever
    // the native owner is.
    if (requiredType == nullptr) return;
    // The destructor does not run for an object whose constructor throws, so the handler has to
    // free a claimed handle itself.
    try {
        if (handle == nullptr) wxYException::RaiseArgumentNull(L"handle");
        if (!IsInstanceOf(handle, requiredType))
            wxYException::RaiseArgument(L"handle is not an instance of requiredType", L"handle");
        MirrorNativeOwner();
    } catch (...) {
        // A failed wrapping never leaks a handle handed over to it.
        if (claim) YObjectFree(handle);
        throw;
    }
}

wxYObject::~wxYObject()
{
    if (claimed_) YObjectFree(handle_);
    DeleteDummyOwner();
}

void wxYObject::MirrorNativeOwner()
{
    const HYObject nativeOwner = nativeOwnerOf(handle_);
    if (nativeOwner == nullptr) return;
    // The dummy's constructor mirrors its own native owner in turn, so a chain of owners gets a
    // chain of dummies up to an object that has no owner or owns itself.
    owner_ = nativeOwner == handle_ ? this : new wxYDummyObject(nativeOwner);
}

void wxYObject::DeleteDummyOwner()
{
    // A dummy for a self-owned object is its own owner; the test against this keeps it from
    // deleting itself.
    if (owner_ != this && isDummy(owner_)) delete owner_;
    owner_ = nullptr;
}

void wxYObject::Claim()
{
    if (claimed_) wxYException::RaiseInvalidOperation(L"Handle is already claimed");
    claimed_ = true;
}

void wxYObject::SetOwner(wxYObject* pValue)
{
    const HYObject nativeOwner = nativeOwnerOf(handle_);
    // With no native owner, a wrapper of a non-NULL handle is refused here too, so the mirror
    // cannot claim a relation that the library does not have.
    if (pValue != nullptr && pValue->GetHandle() != nativeOwner)
        wxYException::RaiseArgument(L"The native YObject wrapped by this is not owned by native YObject wrapped by pValue",
                                    L"pValue");
    if (pValue == nullptr && nativeOwner != nullptr)
        wxYException::RaiseArgument(L"The native YObject wrapped by this has an owner and pValue is NULL", L"pValue");
    // Setting the present owner again must not delete it, or the next line would store a dangling
    // pointer.
    if (owner_ != pValue) DeleteDummyOwner();
    owner_ = pValue;
}

void wxYObject::Own(wxYObject* pObject)
{
    if (pObject == nullptr) wxYException::RaiseArgumentNull(L"pObject");
    pObject->SetOwner(this);
}

wxYObject* wxYObject::Disown(wxYObject* pObject)
{
    if (pObject == nullptr) return nullptr;
    if (pObject->owner_ != this)
        wxYException::RaiseArgument(L"The specified pObject is not owned by this YObject", L"pObject");
    // The native owner remains, so a later SetOwner(NULL) is still refused if there is one.
    pObject->owner_ = nullptr;
    return pObject;
}

HYObject wxYObject::GetHandle() const { return handle_; }

bool wxYObject::IsInstanceOf(HYObject handle, HYType type)
{
    YBool value = Y_FALSE;
    wxYException::CheckResult(YTypeIsInstanceChecked(type, handle, &value));
    return value != Y_FALSE;
}

// The handle's own type serves as the required type, which lets one class stand for owners of any
// type.
wxYDummyObject::wxYDummyObject(HYObject handle) : wxYObject(handle, nativeTypeOf(handle), false) {}

} // namespace Yarvelle
