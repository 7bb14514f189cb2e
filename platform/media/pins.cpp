/*
 * Negotiates connections between pins and carries samples and stream notices across them. Connect
 * on an output pin looks for a type both sides accept; AttemptConnection then stores the peer,
 * calls its ReceiveConnection and, once that succeeds, runs CompleteConnect, where an output pin
 * settles the sample pool. An attempt that fails runs BreakConnect, so the next type starts
 * unconnected. Connecting and disconnecting hold the filter lock and need a stopped filter. While
 * streaming, the output pin takes buffers from the pool and calls the connected input pin
 * directly, without taking that lock itself.
 */
#include "platform/media/pins.h"

#include "platform/media/allocator.h"
#include "platform/media/enumerators.h"

#include <algorithm>
#include <vector>

namespace media {

namespace {

// Takes over a type handed out by an enumerator.
struct EnumeratedType {
    AM_MEDIA_TYPE* type = nullptr;
    ~EnumeratedType() { DeleteMediaType(type); }
};

bool isStopped(CBaseFilter* filter)
{
    return filter->state() == State_Stopped;
}

} // namespace

// ---- CBasePin ----

CBasePin::CBasePin(CBaseFilter* filter, const wchar_t* name, PIN_DIRECTION direction)
    : filter_(filter), name_(name != nullptr ? name : L""), direction_(direction)
{
}

HRESULT CBasePin::QueryInterface(const IID& iid, void** object)
{
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IPin || iid == IID_IUnknown) return getInterface(static_cast<IPin*>(this), object);
    *object = nullptr;
    return E_NOINTERFACE;
}

uint32_t CBasePin::AddRef()
{
    // Holding a pin keeps its whole filter alive. Connected pins hold each other, so their filters
    // do too until both ends disconnect.
    return filter_->AddRef();
}

uint32_t CBasePin::Release()
{
    return filter_->Release();
}

HRESULT CBasePin::Connect(IPin* receivePin, const AM_MEDIA_TYPE* type)
{
    if (receivePin == nullptr) return E_POINTER;
    std::lock_guard lock(filter_->filterLock());
    if (direction_ != PINDIR_OUTPUT) return VFW_E_INVALID_DIRECTION;
    if (IsConnected()) return VFW_E_ALREADY_CONNECTED;
    if (!isStopped(filter_)) return VFW_E_NOT_STOPPED;
    return AgreeMediaType(receivePin, type);
}

HRESULT CBasePin::AgreeMediaType(IPin* receivePin, const AM_MEDIA_TYPE* type)
{
    // A complete type is tried once, with no search for another if it fails.
    if (type != nullptr && CMediaType::IsFullySpecified(*type)) return AttemptConnection(receivePin, CMediaType(*type));
    // The receiving pin's preferences first, then ours.
    IPin* offering[] = {receivePin, this};
    for (IPin* pin : offering) {
        ComPtr<IEnumMediaTypes> types;
        // A pin that cannot list its types is passed over, which still leaves the other one's
        // list.
        if (FAILED(pin->EnumMediaTypes(types.put()))) continue;
        if (SUCCEEDED(TryMediaTypes(receivePin, type, types.get()))) return S_OK;
    }
    return VFW_E_NO_ACCEPTABLE_TYPES;
}

HRESULT CBasePin::TryMediaTypes(IPin* receivePin, const AM_MEDIA_TYPE* partial, IEnumMediaTypes* types)
{
    for (;;) {
        EnumeratedType candidate;
        uint32_t fetched = 0;
        if (types->Next(1, &candidate.type, &fetched) != S_OK || fetched != 1) return VFW_E_NO_ACCEPTABLE_TYPES;
        CMediaType type(*candidate.type);
        // A partial type only narrows the search; candidates still come from the enumerator, and a
        // refused one leads on to the next.
        if (partial != nullptr && !type.MatchesPartial(*partial)) continue;
        if (SUCCEEDED(AttemptConnection(receivePin, type))) return S_OK;
    }
}

HRESULT CBasePin::AttemptConnection(IPin* receivePin, const CMediaType& type)
{
    HRESULT hr = CheckConnect(receivePin);
    if (SUCCEEDED(hr)) hr = SUCCEEDED(CheckMediaType(&type)) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    if (FAILED(hr)) {
        // Nothing is stored yet, so only what a subclass did in CheckConnect needs undoing.
        BreakConnect();
        return hr;
    }
    // Stored before the call so that the receiving pin finds this end connected, with its type, if
    // it asks back during ReceiveConnection.
    connected_ = receivePin;
    type_ = type;
    hr = receivePin->ReceiveConnection(this, &type);
    if (SUCCEEDED(hr)) {
        hr = CompleteConnect(receivePin);
        if (SUCCEEDED(hr)) return S_OK;
        // The receiving pin has already recorded the connection and must be told to drop it. After
        // a failed ReceiveConnection this is not needed, as a CBasePin clears its own end.
        receivePin->Disconnect();
    }
    ClearConnection();
    return hr;
}

HRESULT CBasePin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type)
{
    if (connector == nullptr || type == nullptr) return E_POINTER;
    std::lock_guard lock(filter_->filterLock());
    if (direction_ != PINDIR_INPUT) return VFW_E_INVALID_DIRECTION;
    if (IsConnected()) return VFW_E_ALREADY_CONNECTED;
    if (!isStopped(filter_)) return VFW_E_NOT_STOPPED;
    HRESULT hr = CheckConnect(connector);
    CMediaType offered(*type);
    if (SUCCEEDED(hr)) hr = SUCCEEDED(CheckMediaType(&offered)) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    if (FAILED(hr)) {
        BreakConnect();
        return hr;
    }
    connected_ = connector;
    type_ = offered;
    hr = CompleteConnect(connector);
    if (FAILED(hr)) ClearConnection();
    return hr;
}

HRESULT CBasePin::Disconnect()
{
    std::lock_guard lock(filter_->filterLock());
    if (!isStopped(filter_)) return VFW_E_NOT_STOPPED;
    if (!IsConnected()) return S_FALSE;
    ClearConnection();
    return S_OK;
}

void CBasePin::ClearConnection()
{
    // Subclasses break first, while connected_ and type_ still describe the connection.
    BreakConnect();
    connected_.reset();
    type_ = CMediaType();
}

HRESULT CBasePin::ConnectedTo(IPin** pin)
{
    if (pin == nullptr) return E_POINTER;
    std::lock_guard lock(filter_->filterLock());
    *pin = ComPtr<IPin>(connected_).detach();
    return *pin != nullptr ? S_OK : VFW_E_NOT_CONNECTED;
}

HRESULT CBasePin::ConnectionMediaType(AM_MEDIA_TYPE* type)
{
    if (type == nullptr) return E_POINTER;
    std::lock_guard lock(filter_->filterLock());
    // The result is emptied, so a caller may free the type after this failure just as after
    // success.
    if (!IsConnected()) {
        *type = AM_MEDIA_TYPE{};
        return VFW_E_NOT_CONNECTED;
    }
    return CopyMediaType(type, &type_);
}

HRESULT CBasePin::QueryPinInfo(PIN_INFO* info)
{
    if (info == nullptr) return E_POINTER;
    // The detached reference passes to the caller, who must release info->pFilter.
    info->pFilter = ComPtr<IBaseFilter>(filter_).detach();
    info->dir = direction_;
    copyName(name_, info->achName, MAX_PIN_NAME);
    return S_OK;
}

HRESULT CBasePin::QueryDirection(PIN_DIRECTION* direction)
{
    if (direction == nullptr) return E_POINTER;
    *direction = direction_;
    return S_OK;
}

HRESULT CBasePin::QueryAccept(const AM_MEDIA_TYPE* type)
{
    if (type == nullptr) return E_POINTER;
    CMediaType candidate(*type);
    return SUCCEEDED(CheckMediaType(&candidate)) ? S_OK : S_FALSE;
}

HRESULT CBasePin::EnumMediaTypes(IEnumMediaTypes** types)
{
    if (types == nullptr) return E_POINTER;
    std::vector<CMediaType> offered;
    for (int position = 0;; ++position) {
        CMediaType type;
        // VFW_S_NO_MORE_ITEMS is a success code, so the loop tests for S_OK; a FAILED test would
        // never end it for a pin with the default GetMediaType.
        if (GetMediaType(position, &type) != S_OK) break;
        offered.push_back(type);
    }
    return createMediaTypeEnumerator(std::move(offered), types);
}

// Stream notices travel downstream, so only input pins (which override these) take
// them.
HRESULT CBasePin::EndOfStream()
{
    return E_UNEXPECTED;
}

HRESULT CBasePin::BeginFlush()
{
    return E_UNEXPECTED;
}

HRESULT CBasePin::EndFlush()
{
    return E_UNEXPECTED;
}

HRESULT CBasePin::NewSegment(REFERENCE_TIME, REFERENCE_TIME, double)
{
    // Accepted without effect, so an input pin that ignores segments needs no override.
    return S_OK;
}

HRESULT CBasePin::GetMediaType(int, CMediaType*)
{
    return VFW_S_NO_MORE_ITEMS;
}

HRESULT CBasePin::Active()
{
    return S_OK;
}

HRESULT CBasePin::Inactive()
{
    return S_OK;
}

void CBasePin::StateChanged(FILTER_STATE, REFERENCE_TIME) {}

HRESULT CBasePin::CheckConnect(IPin* pin)
{
    PIN_DIRECTION other = PINDIR_INPUT;
    if (FAILED(pin->QueryDirection(&other)) || other == direction_) return VFW_E_INVALID_DIRECTION;
    return S_OK;
}

HRESULT CBasePin::CompleteConnect(IPin*)
{
    return S_OK;
}

void CBasePin::BreakConnect() {}

// ---- CBaseOutputPin ----

CBaseOutputPin::CBaseOutputPin(CBaseFilter* filter, const wchar_t* name) : CBasePin(filter, name, PINDIR_OUTPUT) {}

HRESULT CBaseOutputPin::CompleteConnect(IPin* receivePin)
{
    ComPtr<IMemInputPin> input = ComPtr<IPin>(receivePin).as<IMemInputPin>();
    if (!input) return E_NOINTERFACE;
    return DecideAllocator(input.get());
}

HRESULT CBaseOutputPin::DecideAllocator(IMemInputPin* pin)
{
    ALLOCATOR_PROPERTIES properties{};
    // A refusal is normal here: CBaseInputPin answers E_NOTIMPL, and the proposal then starts from
    // zeros.
    if (FAILED(pin->GetAllocatorRequirements(&properties))) properties = {};
    ComPtr<IMemAllocator> allocator;
    HRESULT hr = pin->GetAllocator(allocator.put());
    // An input pin that cannot supply a pool gets one made here.
    if (FAILED(hr)) hr = createMemAllocator(allocator.put());
    if (FAILED(hr)) return hr;
    hr = DecideBufferSize(allocator.get(), &properties);
    if (FAILED(hr)) return hr;
    // At least one buffer is requested even if DecideBufferSize left none: 0 becomes 1, while 4
    // stays 4.
    properties.cBuffers = std::max(properties.cBuffers, 1);
    ALLOCATOR_PROPERTIES actual{};
    hr = allocator->SetProperties(&properties, &actual);
    if (FAILED(hr)) return hr;
    hr = pin->NotifyAllocator(allocator.get(), false);
    if (FAILED(hr)) return hr;
    // The members are set last, after the input pin has taken the pool, so a failed step leaves
    // them as they were.
    allocator_ = allocator;
    input_ = pin;
    return S_OK;
}

void CBaseOutputPin::BreakConnect()
{
    allocator_.reset();
    input_.reset();
}

HRESULT CBaseOutputPin::Active()
{
    if (!allocator_) return VFW_E_NO_ALLOCATOR;
    return allocator_->Commit();
}

HRESULT CBaseOutputPin::Inactive()
{
    if (allocator_) allocator_->Decommit();
    return S_OK;
}

HRESULT CBaseOutputPin::GetDeliveryBuffer(IMediaSample** sample)
{
    if (!allocator_) return VFW_E_NOT_CONNECTED;
    return allocator_->GetBuffer(sample);
}

HRESULT CBaseOutputPin::Deliver(IMediaSample* sample)
{
    if (!input_) return VFW_E_NOT_CONNECTED;
    // The input pin's answer goes back unchanged, so the caller can see S_FALSE during a flush and
    // VFW_E_WRONG_STATE once the receiving filter is stopped.
    return input_->Receive(sample);
}

HRESULT CBaseOutputPin::DeliverEndOfStream()
{
    IPin* connected = GetConnected();
    return connected != nullptr ? connected->EndOfStream() : VFW_E_NOT_CONNECTED;
}

HRESULT CBaseOutputPin::DeliverBeginFlush()
{
    IPin* connected = GetConnected();
    return connected != nullptr ? connected->BeginFlush() : VFW_E_NOT_CONNECTED;
}

HRESULT CBaseOutputPin::DeliverEndFlush()
{
    IPin* connected = GetConnected();
    return connected != nullptr ? connected->EndFlush() : VFW_E_NOT_CONNECTED;
}

HRESULT CBaseOutputPin::DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate)
{
    IPin* connected = GetConnected();
    return connected != nullptr ? connected->NewSegment(start, stop, rate) : VFW_E_NOT_CONNECTED;
}

// ---- CBaseInputPin ----

CBaseInputPin::CBaseInputPin(CBaseFilter* filter, const wchar_t* name) : CBasePin(filter, name, PINDIR_INPUT) {}

HRESULT CBaseInputPin::QueryInterface(const IID& iid, void** object)
{
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IMemInputPin) return getInterface(static_cast<IMemInputPin*>(this), object);
    // IUnknown is left to the base, so both interfaces of the pin give the same identity pointer.
    return CBasePin::QueryInterface(iid, object);
}

HRESULT CBaseInputPin::GetAllocator(IMemAllocator** allocator)
{
    if (allocator == nullptr) return E_POINTER;
    std::lock_guard lock(filter()->filterLock());
    // Made on first request and kept until NotifyAllocator replaces it or BreakConnect drops it,
    // so repeated requests get the same pool.
    if (!allocator_) {
        HRESULT hr = createMemAllocator(allocator_.put());
        if (FAILED(hr)) return hr;
    }
    *allocator = ComPtr<IMemAllocator>(allocator_).detach();
    return S_OK;
}

HRESULT CBaseInputPin::NotifyAllocator(IMemAllocator* allocator, bool)
{
    if (allocator == nullptr) return E_POINTER;
    std::lock_guard lock(filter()->filterLock());
    // The connecting pin decides; its choice may differ from the pool that GetAllocator handed
    // out.
    allocator_ = allocator;
    return S_OK;
}

HRESULT CBaseInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES*)
{
    return E_NOTIMPL;
}

HRESULT CBaseInputPin::CheckStreaming() const
{
    // The stopped test comes first, so a stopped filter answers with a failure even in the middle
    // of a flush.
    if (filter()->state() == State_Stopped) return VFW_E_WRONG_STATE;
    if (flushing_) return S_FALSE;
    return S_OK;
}

HRESULT CBaseInputPin::Receive(IMediaSample* sample)
{
    if (sample == nullptr) return E_POINTER;
    return CheckStreaming();
}

HRESULT CBaseInputPin::EndOfStream()
{
    return CheckStreaming();
}

HRESULT CBaseInputPin::BeginFlush()
{
    // The flag is atomic because CheckStreaming reads it without the filter lock.
    flushing_ = true;
    return S_OK;
}

HRESULT CBaseInputPin::EndFlush()
{
    flushing_ = false;
    return S_OK;
}

// The pool is left to the output pin, which commits and decommits it: decommitted
// here, while the upstream filter still runs, it would fail that filter's next buffer.
HRESULT CBaseInputPin::Inactive()
{
    // A flush cut short by stopping must not make the next run refuse its samples.
    flushing_ = false;
    return S_OK;
}

void CBaseInputPin::BreakConnect()
{
    allocator_.reset();
}

} // namespace media
