/*
 * Implements an in-place filter that lets samples through untouched and shows them to an installed
 * callback on the way. CheckInputType and CheckTransform settle the format while pins connect, and
 * Transform relies on that when it reads the input pin's format for a sample. Create also
 * registers the filter's class, which the preview needs because it makes its second filter through
 * CoCreateInstance. The callback pair is shared between the installing thread and the streaming
 * thread under callbackLock_; the preview members have no lock.
 */
#include "modules/capture/ProxyTransform.h"

#include "platform/media/capture_interfaces.h"
#include "platform/media/pin_helpers.h"
#include "platform/media/registry.h"

#include <cstddef>
#include <cstring>
#include <new>

using namespace media;

namespace {

// The bitmap header sits at this offset of a VIDEOINFOHEADER format block.
constexpr size_t bitmapHeaderOffset = offsetof(VIDEOINFOHEADER, bmiHeader);

bool holdsVideoInfo(const CMediaType& type)
{
    // The order matters: the length is compared last, and a longer block is accepted because extra
    // data may follow the header.
    return type.formattype == FORMAT_VideoInfo && type.pbFormat != nullptr && type.cbFormat >= sizeof(VIDEOINFOHEADER);
}

BITMAPINFOHEADER bitmapHeaderOf(const CMediaType& type)
{
    // Copied out rather than read through a cast, since the block is plain bytes and this needs no
    // alignment from it.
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

ProxyTransform::~ProxyTransform()
{
    // The preview's graph is stopped while its filters are still held, before the members are
    // destroyed.
    releasePreview();
}

namespace {

// A registered class's factory has no arguments: one per profile.
template <const CaptureProfile& profile>
HRESULT createRegisteredProxyTransform(IUnknown** object)
{
    ProxyTransform* filter = nullptr;
    HRESULT hr = ProxyTransform::Create(profile, L"RAWPTcapt", &filter);
    if (FAILED(hr)) return hr;
    // QueryInterface adds the caller's reference and Release drops the one from Create. On success
    // one reference is left; on failure none is, and the filter goes away.
    hr = filter->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(object));
    filter->Release();
    return hr;
}

} // namespace

HRESULT registerProxyTransformClass(const CaptureProfile& profile)
{
    // Registering a class twice is refused, so a second call does nothing.
    if (&profile == &videoFileCaptureProfile) {
        registerMediaClass(profile.proxyTransformClass, L"RAWPTcapt", createRegisteredProxyTransform<videoFileCaptureProfile>,
                           ClassKind::plain);
        return S_OK;
    }
    if (&profile == &directShowCaptureProfile) {
        registerMediaClass(profile.proxyTransformClass, L"RAWPTcapt",
                           createRegisteredProxyTransform<directShowCaptureProfile>, ClassKind::plain);
        return S_OK;
    }
    return E_INVALIDARG;
}

HRESULT ProxyTransform::Create(const CaptureProfile& profile, const wchar_t* name, ProxyTransform** filter)
{
    if (filter == nullptr) return E_POINTER;
    registerProxyTransformClass(profile);
    *filter = new (std::nothrow) ProxyTransform(profile, name);
    return *filter != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT ProxyTransform::QueryInterface(const IID& iid, void** object)
{
    if (object == nullptr) return E_POINTER;
    // The casts pick the base subobject that belongs to the identifier. With several bases these
    // addresses can differ, so a plain this would hand out the wrong table.
    if (iid == IID_IProxyTransform) return getInterface(static_cast<IProxyTransform*>(this), object);
    if (iid == IID_ISpecifyPropertyPages) return getInterface(static_cast<ISpecifyPropertyPages*>(this), object);
    return CTransInPlaceFilter::QueryInterface(iid, object);
}

HRESULT ProxyTransform::SetCallback(ProxySampleCallback callback, ProxySampleCallback* oldCallback, intptr_t userData)
{
    // The lock covers the swap only. A Transform that has already taken the old pair may still
    // call it after this returns, so the owner of userData stops the graph before letting that
    // data go.
    std::lock_guard lock(callbackLock_);
    if (oldCallback != nullptr) *oldCallback = callback_;
    callback_ = callback;
    userData_ = userData;
    return S_OK;
}

HRESULT ProxyTransform::GetPages(CAUUID* pages)
{
    if (pages == nullptr) return E_POINTER;
    // The count stays 0 until the array exists, so a failed allocation leaves an empty list. The
    // caller frees the array with CoTaskMemFree.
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
    // The whole bitmap header must match byte for byte, because the pixels are not converted: an
    // input height of 480 with an output height of -480 would flip the picture and is refused.
    // Fields in front of the header, such as the source rectangle, are not compared.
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
    // The assignment reports no error of its own, so a copy that could not get its format block is
    // recognised by the differing length.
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
    // This and the following early exits still return S_OK: the sample travels on downstream and
    // only the callback is skipped.
    if (callback == nullptr) return S_OK;
    uint8_t* pixels = nullptr;
    if (FAILED(sample->GetPointer(&pixels))) return S_OK;
    // The connection was accepted by CheckInputType, so its block holds a whole header.
    auto* format = reinterpret_cast<VIDEOINFOHEADER*>(InputPin()->CurrentMediaType().pbFormat);
    // At 640 × 480 and 24 bits a row takes 1,920 bytes and the image 921,600; a sample holding
    // fewer is passed on unseen.
    if (sample->GetActualDataLength() < bitmapImageSize(format->bmiHeader)) return S_OK;
    SampleRef ref{pixels, format};
    // The lock is already released, so a callback may itself call SetCallback without deadlock.
    callback(&ref, userData);
    return S_OK;
}

bool ProxyTransform::previewDevice()
{
    ComPtr<ICreateDevEnum> devices;
    if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                reinterpret_cast<void**>(devices.put())))) {
        return false;
    }
    ComPtr<IEnumMoniker> monikers;
    // An empty category answers S_FALSE with no enumerator, which SUCCEEDED would let through;
    // hence the comparison with S_OK.
    if (devices->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, monikers.put(), 0) != S_OK || !monikers) return false;
    ComPtr<IMoniker> moniker;
    uint32_t fetched = 0;
    if (monikers->Next(1, moniker.put(), &fetched) != S_OK || fetched != 1) return false;
    if (FAILED(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(previewDevice_.put())))) {
        return false;
    }
    // The second filter is made from this filter's own class identifier, so it has the same
    // profile. That works only once the class is registered, which Create does before constructing
    // a filter.
    CLSID ownClass{};
    GetClassID(&ownClass);
    if (FAILED(CoCreateInstance(ownClass, nullptr, CLSCTX_INPROC_SERVER, IID_IProxyTransform,
                                reinterpret_cast<void**>(previewTransform_.put())))) {
        // The device bound above is let go as well, so a failure here does not keep it open.
        previewDevice_.reset();
        return false;
    }
    return true;
}

// The first pin of a filter in direction; empty when it has none.
static ComPtr<IPin> firstPin(IBaseFilter* filter, PIN_DIRECTION direction)
{
    for (const ComPtr<IPin>& pin : pinsOf(filter)) {
        if (directionOf(pin.get()) == direction) return pin;
    }
    return {};
}

bool ProxyTransform::previewGraph()
{
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                reinterpret_cast<void**>(previewBuilder_.put())))) {
        return false;
    }
    previewControl_ = previewBuilder_.as<IMediaControl>();
    previewEvents_ = previewBuilder_.as<IMediaEvent>();
    previewGraph_ = previewBuilder_.as<IFilterGraph>();
    if (!previewGraph_) return true;
    ComPtr<IBaseFilter> transform = previewTransform_.as<IBaseFilter>();
    if (!previewDevice_ || !transform) return true;
    ComPtr<IPin> deviceOutput = firstPin(previewDevice_.get(), PINDIR_OUTPUT);
    ComPtr<IPin> transformInput = firstPin(transform.get(), PINDIR_INPUT);
    ComPtr<IPin> transformOutput = firstPin(transform.get(), PINDIR_OUTPUT);
    if (!deviceOutput || !transformInput || !transformOutput) return true;
    // Both filters join the graph before Connect, which works on pins of filters the graph already
    // holds.
    if (FAILED(previewGraph_->AddFilter(previewDevice_.get(), L"Video Source")) ||
        FAILED(previewGraph_->AddFilter(transform.get(), L"Script processing")) ||
        FAILED(previewBuilder_->Connect(deviceOutput.get(), transformInput.get()))) {
        return false;
    }
    // No video window: the stream ends in a null renderer.
    ComPtr<IBaseFilter> renderer;
    if (FAILED(CoCreateInstance(CLSID_NullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                reinterpret_cast<void**>(renderer.put()))) ||
        FAILED(previewGraph_->AddFilter(renderer.get(), L"NULL renderer")) ||
        FAILED(previewBuilder_->Render(transformOutput.get()))) {
        return false;
    }
    AM_MEDIA_TYPE rendered{};
    // What was really negotiated is known only after rendering, so the type is read back from the
    // connected output pin.
    if (FAILED(transformOutput->ConnectionMediaType(&rendered))) return false;
    const bool rgb24 = rendered.formattype == FORMAT_VideoInfo && rendered.pbFormat != nullptr &&
                       rendered.cbFormat >= sizeof(VIDEOINFOHEADER) &&
                       reinterpret_cast<const VIDEOINFOHEADER*>(rendered.pbFormat)->bmiHeader.biBitCount == 24;
    // The verdict is computed before this call because it frees the format block that the header
    // was read from.
    FreeMediaType(rendered);
    return rgb24;
}

void ProxyTransform::releasePreview()
{
    // Stopping comes first, so that no filter is released while the graph still streams.
    if (previewControl_) previewControl_->Stop();
    previewRunning_ = false;
    previewReady_ = false;
    previewControl_.reset();
    previewEvents_.reset();
    previewGraph_.reset();
    previewBuilder_.reset();
    previewTransform_.reset();
    previewDevice_.reset();
}

HRESULT ProxyTransform::BuildPreview()
{
    const bool initialised = SUCCEEDED(CoInitialize(nullptr));
    releasePreview();
    const bool deviceFound = previewDevice();
    previewReady_ = deviceFound && previewGraph();
    // CoUninitialize balances only a successful CoInitialize, S_FALSE included. When the thread
    // already uses another threading model the call fails and nothing may be undone here.
    if (initialised) CoUninitialize();
    return S_OK;
}

HRESULT ProxyTransform::StartPreview(intptr_t window)
{
    // The control interface is the test, not previewReady_: it is set as soon as a graph exists.
    if (!previewControl_) return S_OK;
    previewWindow_ = window;
    previewControl_->Run();
    previewRunning_ = true;
    return S_OK;
}

HRESULT ProxyTransform::StopPreview()
{
    if (!previewControl_) return S_OK;
    previewControl_->StopWhenReady();
    previewWindow_ = 0;
    previewRunning_ = false;
    return S_OK;
}
