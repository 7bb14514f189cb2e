// ProxyTransform, the filter that every frame of the capture library passes: an
// in-place transform that takes uncompressed 24-bit RGB video only (so that a graph
// inserts whatever decoder and converter it takes to deliver that), leaves each
// sample unchanged and hands its pixels and video format to a callback that a grabber
// installs. Unlike the library's other objects it is a reference-counted media-layer
// object that answers interfaces by identifier.
#pragma once

#include "modules/capture/CaptureProfile.h"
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

    media::CLSID pageClass_;
    // Guards the callback and its user data, which are always read as a pair.
    std::mutex callbackLock_;
    ProxySampleCallback callback_ = nullptr;
    intptr_t userData_ = 0;
};
