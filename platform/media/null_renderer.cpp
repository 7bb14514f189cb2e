/*
 * Accepts any media type and lets samples end in the base class's Receive, which only checks the
 * state; the end of the stream becomes an EC_COMPLETE event.
 */
#include "platform/media/null_renderer.h"

#include "platform/media/base_filter.h"
#include "platform/media/pins.h"


namespace media {

namespace {

class NullRendererInputPin final : public CBaseInputPin {
public:
    explicit NullRendererInputPin(CBaseFilter* filter) : CBaseInputPin(filter, L"In") {}

    HRESULT CheckMediaType(const CMediaType*) override { return S_OK; }

    HRESULT EndOfStream() override
    {
        HRESULT hr = CheckStreaming();
        // S_FALSE, the answer while flushing, is no failure code, so the test is against S_OK; a
        // stream being flushed then reports no completion.
        if (hr != S_OK) return hr;
        CBaseFilter* owner = filter();
        return owner->NotifyEvent(EC_COMPLETE, S_OK, reinterpret_cast<intptr_t>(static_cast<IBaseFilter*>(owner)));
    }
};

class NullRenderer final : public CBaseFilter {
public:
    NullRenderer() : CBaseFilter(L"Null Renderer", CLSID_NullRenderer), input_(this) {}

    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int index) override { return index == 0 ? &input_ : nullptr; }

private:
    NullRendererInputPin input_;
};

} // namespace

HRESULT createNullRenderer(IUnknown** object)
{
    return createObject<NullRenderer, IBaseFilter>(object);
}

} // namespace media
