// The copying transform: one input pin, one output pin with a pool of its own, and a
// Receive that may send any number of new samples downstream for each one that comes
// in (a decoder holds pictures back and gives them out later; a converter makes one
// for one). Stream notices (end of stream, flushes, new segments) go on downstream
// unless a subclass takes them up.
//
// Stop returns only after a Receive or an end of stream in progress has left, and none
// starts afterwards. Seeking asked of the output pin goes upstream unless the filter
// answers it itself (QueryOutputSeeking).
#pragma once

#include "platform/media/base_filter.h"
#include "platform/media/pins.h"

#include <memory>
#include <mutex>

namespace media {

class CTransformFilter : public CBaseFilter {
public:
    ~CTransformFilter() override;

    int GetPinCount() override;
    CBasePin* GetPin(int index) override;
    HRESULT Stop() override;

    // Whether the input pin takes type.
    virtual HRESULT CheckInputType(const CMediaType* input) = 0;
    // Whether the output pin may carry output while the input carries input.
    virtual HRESULT CheckTransform(const CMediaType* input, const CMediaType* output) = 0;
    // The output pin's types by position, once the input is connected.
    virtual HRESULT GetMediaType(int position, CMediaType* type) = 0;
    // The output connection's pool.
    virtual HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* properties) = 0;

    // One sample on the streaming thread, with the stream checks passed. S_OK: taken,
    // send more; S_FALSE: taken, but want no more now; a failure: not taken.
    virtual HRESULT Receive(IMediaSample* sample) = 0;
    // On the streaming thread; by default the notice goes on downstream.
    virtual HRESULT EndOfStream();
    // Flushes come from the thread that seeks, once the streaming thread is halted
    // (EndFlush) or about to be (BeginFlush); by default they go on downstream.
    virtual HRESULT BeginFlush();
    virtual HRESULT EndFlush();
    virtual HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);
    // The IMediaSeeking that the output pin hands out; by default the upstream pin's.
    virtual HRESULT QueryOutputSeeking(void** object);

    CBaseInputPin* InputPin();
    CBaseOutputPin* OutputPin();

protected:
    CTransformFilter(const wchar_t* objectName, const CLSID& clsid);

    // An empty sample of the output pool, and sending one on.
    HRESULT GetDeliveryBuffer(IMediaSample** sample);
    HRESULT Deliver(IMediaSample* sample);
    HRESULT DeliverEndOfStream();

private:
    class InputPinImpl;
    class OutputPinImpl;

    HRESULT receiveChecked(IMediaSample* sample);
    HRESULT endOfStreamChecked();

    std::unique_ptr<InputPinImpl> input_;
    std::unique_ptr<OutputPinImpl> output_;
    // Held for the whole of each Receive and end of stream, so that Stop can wait one
    // out and subclasses see them one at a time.
    std::mutex receiveLock_;
};

} // namespace media
