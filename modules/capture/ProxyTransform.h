// ProxyTransform, the filter that every frame of the capture library passes: an
// in-place transform that takes uncompressed 24-bit RGB video only (so that a graph
// inserts whatever decoder and converter it takes to deliver that), leaves each
// sample unchanged and hands its pixels and video format to a callback that a grabber
// installs. Unlike the library's other objects it is a reference-counted media-layer
// object that answers interfaces by identifier.
//
// It also carries a stand-alone preview of the first video input device: device →
// a second tapping filter of the same class → null renderer, in a graph of its own.
// There is no video window, so a preview shows nothing; it runs the capture as the
// window would see it.
#pragma once

#include "modules/capture/CaptureProfile.h"
#include "platform/media/com_ptr.h"
#include "platform/media/transform.h"

#include <cstdint>
#include <mutex>

// One sample as the callback sees it: valid only during the call, since the buffer
// is reused afterwards.
struct SampleRef {
    uint8_t* pixels;
    media::VIDEOINFOHEADER* format;
};

using ProxySampleCallback = void (*)(const SampleRef* sample, intptr_t userData);

struct IProxyTransform : virtual media::IUnknown {
    static constexpr media::IID iid{0x9cec5728, 0xfd73, 0x434a, {0xa4, 0x68, 0xa7, 0x4c, 0xa5, 0xc8, 0xb8, 0xb1}};

    // Installs callback (NULL: none) with userData; the callback installed before goes
    // to *oldCallback when oldCallback is not NULL. Always S_OK.
    virtual media::HRESULT SetCallback(ProxySampleCallback callback, ProxySampleCallback* oldCallback,
                                       intptr_t userData) = 0;
    // Builds the preview graph; always S_OK, the preview is ready only when every step
    // succeeded. A preview built before is stopped and let go first.
    virtual media::HRESULT BuildPreview() = 0;
    // Runs the preview graph, keeping window as the preview's window; does nothing
    // before BuildPreview made a graph. Always S_OK.
    virtual media::HRESULT StartPreview(intptr_t window) = 0;
    // Stops the preview graph; does nothing without one. Always S_OK.
    virtual media::HRESULT StopPreview() = 0;
};

inline constexpr const media::IID& IID_IProxyTransform = IProxyTransform::iid;

class ProxyTransform final : public media::CTransInPlaceFilter,
                             public IProxyTransform,
                             public media::ISpecifyPropertyPages {
public:
    // A new filter with one reference for the caller, of the profile's class, named by
    // the profile or, where the profile leaves it to the creator, name.
    static media::HRESULT Create(const CaptureProfile& profile, const wchar_t* name, ProxyTransform** filter);

    media::HRESULT QueryInterface(const media::IID& iid, void** object) override;

    media::HRESULT SetCallback(ProxySampleCallback callback, ProxySampleCallback* oldCallback,
                               intptr_t userData) override;
    media::HRESULT BuildPreview() override;
    media::HRESULT StartPreview(intptr_t window) override;
    media::HRESULT StopPreview() override;
    bool previewReady() const { return previewReady_; }
    bool previewRunning() const { return previewRunning_; }

    // One page: the profile's property page class.
    media::HRESULT GetPages(media::CAUUID* pages) override;

    // FORMAT_VideoInfo with a whole VIDEOINFOHEADER, 24 bits, BI_RGB; major type and
    // subtype are not examined.
    media::HRESULT CheckInputType(const media::CMediaType* input) override;
    // The input's check, then FORMAT_VideoInfo output with the input's bitmap header.
    media::HRESULT CheckTransform(const media::CMediaType* input, const media::CMediaType* output) override;
    // Leaves the proposal (the input's pool) as it is.
    media::HRESULT DecideBufferSize(media::IMemAllocator* allocator, media::ALLOCATOR_PROPERTIES* properties) override;
    // Offers the input's type, and only that.
    media::HRESULT GetMediaType(int position, media::CMediaType* type) override;
    // Calls the callback with the sample's pixels; a sample shorter than the format's
    // image goes on without a call, so no callback reads past its end.
    media::HRESULT Transform(media::IMediaSample* sample) override;

private:
    ProxyTransform(const CaptureProfile& profile, const wchar_t* name);
    ~ProxyTransform() override;

    bool previewDevice();
    bool previewGraph();
    void releasePreview();

    media::CLSID pageClass_;
    // Guards the callback and its user data, which are always read as a pair.
    std::mutex callbackLock_;
    ProxySampleCallback callback_ = nullptr;
    intptr_t userData_ = 0;

    // The preview: its device, its tapping filter and its graph.
    media::ComPtr<media::IBaseFilter> previewDevice_;
    media::ComPtr<IProxyTransform> previewTransform_;
    media::ComPtr<media::IGraphBuilder> previewBuilder_;
    media::ComPtr<media::IMediaControl> previewControl_;
    media::ComPtr<media::IMediaEvent> previewEvents_;
    media::ComPtr<media::IFilterGraph> previewGraph_;
    intptr_t previewWindow_ = 0;
    bool previewReady_ = false;
    bool previewRunning_ = false;
};

// The class of the module's tapping filters, so that CoCreateInstance makes them (a
// preview makes its second filter that way); registered by the first Create of the
// profile. Filters made so are named "RAWPTcapt" unless the profile names them.
media::HRESULT registerProxyTransformClass(const CaptureProfile& profile);
