// A pass-through filter for tests: it takes any media type, offers the same type on
// its output, and shows every sample that passes to onSample before passing it on.
#pragma once

#include "platform/media/transform.h"

namespace media {

class SampleTap : public CTransInPlaceFilter {
public:
    SampleTap(const wchar_t* name, const CLSID& clsid) : CTransInPlaceFilter(name, clsid) {}
    HRESULT CheckInputType(const CMediaType*) override { return S_OK; }
    HRESULT CheckTransform(const CMediaType*, const CMediaType*) override { return S_OK; }
    HRESULT DecideBufferSize(IMemAllocator*, ALLOCATOR_PROPERTIES*) override { return S_OK; }
    HRESULT GetMediaType(int position, CMediaType* type) override
    {
        if (position > 0) return VFW_S_NO_MORE_ITEMS;
        *type = InputPin()->CurrentMediaType();
        return S_OK;
    }
    HRESULT Transform(IMediaSample* sample) final
    {
        onSample(sample);
        return S_OK;
    }

protected:
    virtual void onSample(IMediaSample* sample) = 0;
};

} // namespace media
