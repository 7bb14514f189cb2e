/*
 * Implements strings, variants and an empty binding context for capture code: the string functions
 * forward to the shared BSTR allocator, and clearing a variant goes through them.
 */
#include "platform/media/capture_interfaces.h"

#include "platform/bstr.h"
#include "platform/media/com_ptr.h"

#include <new>

namespace media {

BSTR SysAllocString(const wchar_t* text)
{
    return ScanBStrAlloc(text);
}

void SysFreeString(BSTR text)
{
    ScanBStrFree(text);
}

void VariantInit(VARIANT* value)
{
    value->vt = VT_EMPTY;
    value->bstrVal = nullptr;
}

HRESULT VariantClear(VARIANT* value)
{
    if (value == nullptr) return E_POINTER;
    if (value->vt == VT_BSTR) SysFreeString(value->bstrVal);
    // Back to VT_EMPTY, so a second clear does not free the same string again.
    VariantInit(value);
    return S_OK;
}

namespace {

class BindContext final : public MediaObject, public IBindCtx {
public:
    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        if (object == nullptr) return E_POINTER;
        // Answered here because the base class knows only IUnknown; other identifiers go on to it.
        if (iid == IID_IBindCtx) return getInterface(static_cast<IBindCtx*>(this), object);
        return MediaObject::QueryInterface(iid, object);
    }
};

} // namespace

HRESULT CreateBindCtx(uint32_t, IBindCtx** context)
{
    if (context == nullptr) return E_POINTER;
    *context = new (std::nothrow) BindContext;
    return *context != nullptr ? S_OK : E_OUTOFMEMORY;
}

} // namespace media
