#include "modules/capture/ProxyTransform.h"

#include <cstddef>
#include <cstring>
#include <new>

using namespace media;

namespace {

// The bitmap header sits at this offset of a VIDEOINFOHEADER format block.
constexpr size_t bitmapHeaderOffset = offsetof(VIDEOINFOHEADER, bmiHeader);

bool holdsVideoInfo(const CMediaType& type)
{
    return type.formattype == FORMAT_VideoInfo && type.pbFormat != nullptr && type.cbFormat >= sizeof(VIDEOINFOHEADER);
}

BITMAPINFOHEADER bitmapHeaderOf(const CMediaType& type)
{
    BITMAPINFOHEADER header;
    std::memcpy(&header, type.pbFormat + bitmapHeaderOffset, sizeof header);
    return header;
}

} // namespace

ProxyTransform::ProxyTransform(const CaptureProfile& profile, const wchar_t* name)
    : CTransInPlaceFilter(profile.proxyTransformName != nullptr ? profile.proxyTransformName : name,
                          profile.proxyTransformClass),
      pageClass_(profile.proxyTransformPage)
{
}

HRESULT ProxyTransform::Create(const CaptureProfile& profile, const wchar_t* name, ProxyTransform** filter)
{
    if (filter == nullptr) return E_POINTER;
    *filter = new (std::nothrow) ProxyTransform(profile, name);
    return *filter != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT ProxyTransform::QueryInterface(const IID& iid, void** object)
{
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IProxyTransform) return getInterface(static_cast<IProxyTransform*>(this), object);
    if (iid == IID_ISpecifyPropertyPages) return getInterface(static_cast<ISpecifyPropertyPages*>(this), object);
    return CTransInPlaceFilter::QueryInterface(iid, object);
}

HRESULT ProxyTransform::SetCallback(ProxySampleCallback callback, ProxySampleCallback* oldCallback, intptr_t userData)
{
    std::lock_guard lock(callbackLock_);
    if (oldCallback != nullptr) *oldCallback = callback_;
    callback_ = callback;
    userData_ = userData;
    return S_OK;
}

HRESULT ProxyTransform::GetPages(CAUUID* pages)
{
    if (pages == nullptr) return E_POINTER;
    pages->cElems = 0;
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
    if (pages->pElems == nullptr) return E_OUTOFMEMORY;
    pages->pElems[0] = pageClass_;
    pages->cElems = 1;
    return S_OK;
}

HRESULT ProxyTransform::CheckInputType(const CMediaType* input)
{
    // A block too short for a VIDEOINFOHEADER is refused before its header is read.
    if (input == nullptr || !holdsVideoInfo(*input)) return E_INVALIDARG;
    BITMAPINFOHEADER header = bitmapHeaderOf(*input);
    if (header.biBitCount != 24 || header.biCompression != BI_RGB) return E_INVALIDARG;
    return S_OK;
}

HRESULT ProxyTransform::CheckTransform(const CMediaType* input, const CMediaType* output)
{
    HRESULT hr = CheckInputType(input);
    if (FAILED(hr)) return hr;
    if (output == nullptr || !holdsVideoInfo(*output)) return E_INVALIDARG;
    if (std::memcmp(input->pbFormat + bitmapHeaderOffset, output->pbFormat + bitmapHeaderOffset,
                    sizeof(BITMAPINFOHEADER)) != 0) {
        return E_INVALIDARG;
    }
    return S_OK;
}

HRESULT ProxyTransform::DecideBufferSize(IMemAllocator*, ALLOCATOR_PROPERTIES*)
{
    return InputPin()->IsConnected() ? S_OK : E_UNEXPECTED;
}

HRESULT ProxyTransform::GetMediaType(int position, CMediaType* type)
{
    if (!InputPin()->IsConnected()) return E_UNEXPECTED;
    if (position < 0) return E_INVALIDARG;
    if (position > 0) return VFW_S_NO_MORE_ITEMS;
    const CMediaType& input = InputPin()->CurrentMediaType();
    *type = input;
    return type->cbFormat == input.cbFormat ? S_OK : E_OUTOFMEMORY;
}

HRESULT ProxyTransform::Transform(IMediaSample* sample)
{
    ProxySampleCallback callback = nullptr;
    intptr_t userData = 0;
    {
        // Taken as a pair, so a callback never runs with another callback's data.
        std::lock_guard lock(callbackLock_);
        callback = callback_;
        userData = userData_;
    }
    if (callback == nullptr) return S_OK;
    uint8_t* pixels = nullptr;
    if (FAILED(sample->GetPointer(&pixels))) return S_OK;
    // The connection was accepted by CheckInputType, so its block holds a whole header.
    auto* format = reinterpret_cast<VIDEOINFOHEADER*>(InputPin()->CurrentMediaType().pbFormat);
    if (sample->GetActualDataLength() < bitmapImageSize(format->bmiHeader)) return S_OK;
    SampleRef ref{pixels, format};
    callback(&ref, userData);
    return S_OK;
}
