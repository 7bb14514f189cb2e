// Pins: the connection points of filters. A pin belongs to its filter and shares its
// reference count. Output pins start a connection: they offer the receiving pin's
// media types, then their own, and connect with the first one that both accept; then
// they settle the connection's sample pool with the input pin (one pool per
// connection, made by the input pin).
#pragma once

#include "platform/media/base_filter.h"
#include "platform/media/com_ptr.h"
#include "platform/media/interfaces.h"

#include <atomic>
#include <string>

namespace media {

class CBasePin : public virtual IPin {
public:
    HRESULT QueryInterface(const IID& iid, void** object) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    HRESULT Connect(IPin* receivePin, const AM_MEDIA_TYPE* type) override;
    HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) override;
    HRESULT Disconnect() override;
    HRESULT ConnectedTo(IPin** pin) override;
    HRESULT ConnectionMediaType(AM_MEDIA_TYPE* type) override;
    HRESULT QueryPinInfo(PIN_INFO* info) override;
    HRESULT QueryDirection(PIN_DIRECTION* direction) override;
    HRESULT QueryAccept(const AM_MEDIA_TYPE* type) override;
    HRESULT EnumMediaTypes(IEnumMediaTypes** types) override;
    HRESULT EndOfStream() override;
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;
    HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

    // Whether the pin takes type (S_OK) or not (a failure).
    virtual HRESULT CheckMediaType(const CMediaType* type) = 0;
    // The pin's own types by position: S_OK, VFW_S_NO_MORE_ITEMS past the last, or a
    // failure. None by default.
    virtual HRESULT GetMediaType(int position, CMediaType* type);
    // Called as the filter goes from Stopped to Paused (connected pins only) and back.
    virtual HRESULT Active();
    virtual HRESULT Inactive();
    // Called after each state change of the filter, with the filter lock held.
    virtual void StateChanged(FILTER_STATE state, REFERENCE_TIME start);

    bool IsConnected() const { return connected_.get() != nullptr; }
    IPin* GetConnected() const { return connected_.get(); }
    const CMediaType& CurrentMediaType() const { return type_; }
    PIN_DIRECTION direction() const { return direction_; }
    CBaseFilter* filter() const { return filter_; }

    CBasePin(const CBasePin&) = delete;
    CBasePin& operator=(const CBasePin&) = delete;

protected:
    CBasePin(CBaseFilter* filter, const wchar_t* name, PIN_DIRECTION direction);
    virtual ~CBasePin() = default;

    // Connection steps that subclasses extend: checking the other pin, completing
    // (the output side settles the pool here) and breaking.
    virtual HRESULT CheckConnect(IPin* pin);
    virtual HRESULT CompleteConnect(IPin* receivePin);
    virtual void BreakConnect();

private:
    HRESULT AgreeMediaType(IPin* receivePin, const AM_MEDIA_TYPE* type);
    HRESULT TryMediaTypes(IPin* receivePin, const AM_MEDIA_TYPE* partial, IEnumMediaTypes* types);
    HRESULT AttemptConnection(IPin* receivePin, const CMediaType& type);
    void ClearConnection();

    CBaseFilter* filter_;
    std::wstring name_;
    PIN_DIRECTION direction_;
    ComPtr<IPin> connected_;
    CMediaType type_;
};

class CBaseOutputPin : public CBasePin {
public:
    // Sets the proposed pool properties (count, size, alignment) of the connection; the
    // pin applies them to the pool afterwards. Proposed: the input pin's wishes, if any.
    virtual HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* properties) = 0;

    HRESULT Active() override;
    HRESULT Inactive() override;

    // Streaming: a free buffer of the pool (waits while all are out), and handing a
    // sample, the end of the stream and flushes to the connected input pin.
    HRESULT GetDeliveryBuffer(IMediaSample** sample);
    HRESULT Deliver(IMediaSample* sample);
    HRESULT DeliverEndOfStream();
    HRESULT DeliverBeginFlush();
    HRESULT DeliverEndFlush();
    HRESULT DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);

protected:
    CBaseOutputPin(CBaseFilter* filter, const wchar_t* name);

    HRESULT CompleteConnect(IPin* receivePin) override;
    void BreakConnect() override;

private:
    HRESULT DecideAllocator(IMemInputPin* pin);

    ComPtr<IMemAllocator> allocator_;
    ComPtr<IMemInputPin> input_;
};

class CBaseInputPin : public CBasePin, public IMemInputPin {
public:
    HRESULT QueryInterface(const IID& iid, void** object) override;

    HRESULT GetAllocator(IMemAllocator** allocator) override;
    HRESULT NotifyAllocator(IMemAllocator* allocator, bool readOnly) override;
    HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES* properties) override;
    // The checks every receiving pin makes first: VFW_E_WRONG_STATE while the filter is
    // stopped, S_FALSE while flushing, else S_OK. Subclasses deliver after them.
    HRESULT Receive(IMediaSample* sample) override;

    HRESULT EndOfStream() override;
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;

    HRESULT Inactive() override;

    // The pool of the current connection (NULL before one is settled).
    IMemAllocator* allocator() const { return allocator_.get(); }
    bool IsFlushing() const { return flushing_.load(); }

protected:
    CBaseInputPin(CBaseFilter* filter, const wchar_t* name);

    // The same state checks for calls that carry no sample.
    HRESULT CheckStreaming() const;
    void BreakConnect() override;

private:
    ComPtr<IMemAllocator> allocator_;
    std::atomic<bool> flushing_{false};
};

} // namespace media
