/*
 * Gives subclasses a checked place to turn input samples into separate output samples. The input
 * pin sends samples and end of stream through receiveChecked and endOfStreamChecked, which take
 * receiveLock_ and test the stream state before they call the virtual Receive or EndOfStream. The
 * subclass then gets buffers from the output pin and delivers them itself. Flushes and new
 * segments take no lock here and by default go straight to the output pin.
 */
#include "platform/media/transform_filter.h"

namespace media {

class CTransformFilter::InputPinImpl final : public CBaseInputPin {
public:
    explicit InputPinImpl(CTransformFilter* filter) : CBaseInputPin(filter, L"Input"), owner_(filter) {}

    HRESULT CheckMediaType(const CMediaType* type) override { return owner_->CheckInputType(type); }
    HRESULT Receive(IMediaSample* sample) override { return owner_->receiveChecked(sample); }
    HRESULT EndOfStream() override { return owner_->endOfStreamChecked(); }

    HRESULT BeginFlush() override
    {
        CBaseInputPin::BeginFlush();
        return owner_->BeginFlush();
    }

    HRESULT EndFlush() override
    {
        CBaseInputPin::EndFlush();
        return owner_->EndFlush();
    }

    HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override
    {
        return owner_->NewSegment(start, stop, rate);
    }

    // The filter checks the stream state for notices that carry no sample.
    using CBaseInputPin::CheckStreaming;

private:
    CTransformFilter* owner_;
};

class CTransformFilter::OutputPinImpl final : public CBaseOutputPin {
public:
    explicit OutputPinImpl(CTransformFilter* filter) : CBaseOutputPin(filter, L"Output"), owner_(filter) {}

    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        // QueryOutputSeeking writes to *object without a check, so null is turned away here.
        if (object == nullptr) return E_POINTER;
        if (iid == IID_IMediaSeeking) return owner_->QueryOutputSeeking(object);
        return CBaseOutputPin::QueryInterface(iid, object);
    }

    HRESULT CheckMediaType(const CMediaType* type) override
    {
        CBaseInputPin* input = owner_->InputPin();
        if (!input->IsConnected()) return VFW_E_NOT_CONNECTED;
        return owner_->CheckTransform(&input->CurrentMediaType(), type);
    }

    HRESULT GetMediaType(int position, CMediaType* type) override
    {
        // The types offered may depend on the input's, so none are listed before it is connected.
        if (!owner_->InputPin()->IsConnected()) return E_UNEXPECTED;
        return owner_->GetMediaType(position, type);
    }

    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* properties) override
    {
        // Unlike the in-place transform, this proposes nothing from the input's pool: output
        // samples may differ in size.
        return owner_->DecideBufferSize(allocator, properties);
    }

private:
    CTransformFilter* owner_;
};

CTransformFilter::CTransformFilter(const wchar_t* objectName, const CLSID& clsid)
    : CBaseFilter(objectName, clsid),
      input_(std::make_unique<InputPinImpl>(this)),
      output_(std::make_unique<OutputPinImpl>(this))
{
}

CTransformFilter::~CTransformFilter() = default;

int CTransformFilter::GetPinCount()
{
    return 2;
}

CBasePin* CTransformFilter::GetPin(int index)
{
    if (index == 0) return input_.get();
    if (index == 1) return output_.get();
    return nullptr;
}

CBaseInputPin* CTransformFilter::InputPin()
{
    return input_.get();
}

CBaseOutputPin* CTransformFilter::OutputPin()
{
    return output_.get();
}

HRESULT CTransformFilter::Stop()
{
    // Still held during the wait below, so a subclass's Receive or EndOfStream must not take the
    // filter lock.
    std::lock_guard lock(filterLock());
    HRESULT hr = CBaseFilter::Stop();
    // Receive checks the state under this lock: once it is taken here, a Receive in
    // progress has left and every later one finds the filter stopped.
    std::lock_guard wait(receiveLock_);
    return hr;
}

HRESULT CTransformFilter::receiveChecked(IMediaSample* sample)
{
    std::lock_guard lock(receiveLock_);
    // Qualified so that the base checks run; a virtual call would return to InputPinImpl::Receive
    // and lock receiveLock_ a second time.
    HRESULT hr = input_->CBaseInputPin::Receive(sample);
    // A stopped filter takes nothing (so the sender keeps it); a flushing one drops it.
    if (hr != S_OK) return FAILED(hr) ? hr : S_FALSE;
    return Receive(sample);
}

HRESULT CTransformFilter::endOfStreamChecked()
{
    std::lock_guard lock(receiveLock_);
    // With no sample to check, only the stream state is tested; any result but S_OK goes back to
    // the sender and the subclass does not see the notice.
    HRESULT hr = input_->CheckStreaming();
    if (hr != S_OK) return hr;
    return EndOfStream();
}

HRESULT CTransformFilter::EndOfStream()
{
    return DeliverEndOfStream();
}

// Runs without receiveLock_, so a flush can go downstream while a Receive is in progress. An
// override that clears state used by Receive has to allow for that.
HRESULT CTransformFilter::BeginFlush()
{
    return output_->IsConnected() ? output_->DeliverBeginFlush() : S_OK;
}

HRESULT CTransformFilter::EndFlush()
{
    return output_->IsConnected() ? output_->DeliverEndFlush() : S_OK;
}

HRESULT CTransformFilter::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate)
{
    return output_->IsConnected() ? output_->DeliverNewSegment(start, stop, rate) : S_OK;
}

// Hands out the upstream pin's own interface, so calls on it bypass this filter. An unconnected
// input gives E_NOINTERFACE.
HRESULT CTransformFilter::QueryOutputSeeking(void** object)
{
    *object = nullptr;
    IPin* upstream = input_->GetConnected();
    if (upstream == nullptr) return E_NOINTERFACE;
    return upstream->QueryInterface(IID_IMediaSeeking, object);
}

HRESULT CTransformFilter::GetDeliveryBuffer(IMediaSample** sample)
{
    // Can fail once the pool is decommitted, as on a stop, so a subclass has to check the result
    // before it uses the sample.
    return output_->GetDeliveryBuffer(sample);
}

HRESULT CTransformFilter::Deliver(IMediaSample* sample)
{
    // With no output connected the sample is dropped and counts as delivered.
    return output_->IsConnected() ? output_->Deliver(sample) : S_OK;
}

HRESULT CTransformFilter::DeliverEndOfStream()
{
    return output_->IsConnected() ? output_->DeliverEndOfStream() : S_OK;
}

} // namespace media
