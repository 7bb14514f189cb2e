// The in-place transform: one input pin, one output pin, and every sample that
// arrives goes on downstream as the same sample after Transform has seen (or changed)
// it, so no buffer is copied. Subclasses decide which types they take and what they
// do to a sample.
//
// Stop returns only after a Receive in progress has left, and no Receive starts
// afterwards: once Stop returns, Transform is not called again.
#pragma once

#include "platform/media/base_filter.h"
#include "platform/media/pins.h"

#include <memory>
#include <mutex>

namespace media {

class CTransInPlaceFilter : public CBaseFilter {
public:
    ~CTransInPlaceFilter() override;

    int GetPinCount() override;
    CBasePin* GetPin(int index) override;
    HRESULT Stop() override;

    // Whether the input pin takes type.
    virtual HRESULT CheckInputType(const CMediaType* input) = 0;
    // Whether the output pin may offer output while the input carries input.
    virtual HRESULT CheckTransform(const CMediaType* input, const CMediaType* output) = 0;
    // The output connection's pool; the proposal is the input connection's.
    virtual HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* properties) = 0;
    // The output pin's types by position (CBasePin::GetMediaType).
    virtual HRESULT GetMediaType(int position, CMediaType* type) = 0;
    // Works on one sample on the streaming thread. S_OK sends it on, S_FALSE drops it,
    // a failure stops the stream.
    virtual HRESULT Transform(IMediaSample* sample) = 0;

    CBaseInputPin* InputPin();
    CBaseOutputPin* OutputPin();

protected:
    CTransInPlaceFilter(const wchar_t* objectName, const CLSID& clsid);

private:
    class TransformInputPin;
    class TransformOutputPin;

    HRESULT Receive(IMediaSample* sample);

    std::unique_ptr<TransformInputPin> input_;
    std::unique_ptr<TransformOutputPin> output_;
    // Held for the whole of each Receive, so that Stop can wait one out.
    std::mutex receiveLock_;
};

} // namespace media
