/*
 * Runs each incoming sample through a subclass's Transform and sends the same sample on. The input
 * pin hands samples to the filter's Receive, which goes through the base pin's checks, Transform
 * and the output pin's Deliver, all under receiveLock_. Flushes, new segments and end of stream do
 * not take that lock and go from pin to pin. Without an output connection nothing is sent on, and
 * that counts as success.
 */
#include "platform/media/transform.h"

namespace media {

class CTransInPlaceFilter::TransformInputPin final : public CBaseInputPin {
public:
    explicit TransformInputPin(CTransInPlaceFilter* filter) : CBaseInputPin(filter, L"Input"), owner_(filter) {}

    HRESULT CheckMediaType(const CMediaType* type) override { return owner_->CheckInputType(type); }

    HRESULT Receive(IMediaSample* sample) override { return owner_->Receive(sample); }

    // Stream notices go on to the output's connection.
    HRESULT EndOfStream() override
    {
        // The base pin judges the notice first; any result but S_OK, S_FALSE included, keeps it
        // from going downstream.
        HRESULT hr = CBaseInputPin::EndOfStream();
        if (hr != S_OK) return hr;
        return owner_->OutputPin()->IsConnected() ? owner_->OutputPin()->DeliverEndOfStream() : S_OK;
    }

    HRESULT BeginFlush() override
    {
        CBaseInputPin::BeginFlush();
        return owner_->OutputPin()->IsConnected() ? owner_->OutputPin()->DeliverBeginFlush() : S_OK;
    }

    HRESULT EndFlush() override
    {
        CBaseInputPin::EndFlush();
        return owner_->OutputPin()->IsConnected() ? owner_->OutputPin()->DeliverEndFlush() : S_OK;
    }

    HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override
    {
        return owner_->OutputPin()->IsConnected() ? owner_->OutputPin()->DeliverNewSegment(start, stop, rate) : S_OK;
    }

private:
    CTransInPlaceFilter* owner_;
};

class CTransInPlaceFilter::TransformOutputPin final : public CBaseOutputPin {
public:
    explicit TransformOutputPin(CTransInPlaceFilter* filter) : CBaseOutputPin(filter, L"Output"), owner_(filter) {}

    HRESULT CheckMediaType(const CMediaType* type) override
    {
        CBaseInputPin* input = owner_->InputPin();
        // Output types are judged against the input's type, so the input has to be connected
        // first.
        if (!input->IsConnected()) return VFW_E_NOT_CONNECTED;
        return owner_->CheckTransform(&input->CurrentMediaType(), type);
    }

    HRESULT GetMediaType(int position, CMediaType* type) override { return owner_->GetMediaType(position, type); }

    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* properties) override
    {
        // Samples pass through unchanged in size, so the input's pool is the proposal.
        IMemAllocator* upstream = owner_->InputPin()->allocator();
        // With no pool on the input side, the proposal stays as the caller passed it.
        if (upstream != nullptr) upstream->GetProperties(properties);
        return owner_->DecideBufferSize(allocator, properties);
    }

private:
    CTransInPlaceFilter* owner_;
};

CTransInPlaceFilter::CTransInPlaceFilter(const wchar_t* objectName, const CLSID& clsid)
    : CBaseFilter(objectName, clsid),
      input_(std::make_unique<TransformInputPin>(this)),
      output_(std::make_unique<TransformOutputPin>(this))
{
}

// Defined here because the unique_ptr members need the complete pin classes, which the header only
// declares.
CTransInPlaceFilter::~CTransInPlaceFilter() = default;

int CTransInPlaceFilter::GetPinCount()
{
    return 2;
}

CBasePin* CTransInPlaceFilter::GetPin(int index)
{
    if (index == 0) return input_.get();
    if (index == 1) return output_.get();
    return nullptr;
}

CBaseInputPin* CTransInPlaceFilter::InputPin()
{
    return input_.get();
}

CBaseOutputPin* CTransInPlaceFilter::OutputPin()
{
    return output_.get();
}

// Holds the filter lock while it waits for receiveLock_, so a Transform that took the filter lock
// could deadlock with it.
HRESULT CTransInPlaceFilter::Stop()
{
    std::lock_guard lock(filterLock());
    HRESULT hr = CBaseFilter::Stop();
    // Receive checks the state under this lock: once it is taken here, a Receive in
    // progress has left and every later one finds the filter stopped.
    std::lock_guard wait(receiveLock_);
    return hr;
}

HRESULT CTransInPlaceFilter::Receive(IMediaSample* sample)
{
    std::lock_guard lock(receiveLock_);
    // The qualified call bypasses virtual dispatch; a plain one would come back through
    // TransformInputPin to this method and lock receiveLock_ twice.
    HRESULT hr = input_->CBaseInputPin::Receive(sample);
    if (hr != S_OK) return hr;
    hr = Transform(sample);
    // A dropped sample (S_FALSE) is reported as S_OK, because a sender such as CSourceStream ends
    // its stream on anything else. Failures go back unchanged.
    if (hr != S_OK) return SUCCEEDED(hr) ? S_OK : hr;
    return output_->IsConnected() ? output_->Deliver(sample) : S_OK;
}

} // namespace media
