#include "platform/media/source.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <system_error>

namespace media {

CSource::CSource(const wchar_t* objectName, const CLSID& clsid) : CBaseFilter(objectName, clsid) {}

CSource::~CSource() = default;

int CSource::GetPinCount()
{
    return static_cast<int>(pins_.size());
}

CBasePin* CSource::GetPin(int index)
{
    if (index < 0 || index >= GetPinCount()) return nullptr;
    return pins_[static_cast<size_t>(index)].get();
}

void CSource::AddPin(std::unique_ptr<CSourceStream> pin)
{
    pins_.push_back(std::move(pin));
}

CSourceStream::CSourceStream(CSource* filter, const wchar_t* name) : CBaseOutputPin(filter, name) {}

CSourceStream::~CSourceStream()
{
    // The filter is stopped before its last reference goes; this only makes sure.
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    joinThread();
}

HRESULT CSourceStream::Active()
{
    HRESULT hr = CBaseOutputPin::Active();
    if (FAILED(hr)) return hr;
    hr = startThread();
    if (FAILED(hr)) {
        CBaseOutputPin::Inactive();
        return hr;
    }
    active_ = true;
    return S_OK;
}

HRESULT CSourceStream::startThread()
{
    joinThread(); // a thread that ended its stream on its own
    {
        std::lock_guard lock(mutex_);
        stopping_ = false;
    }
    try {
        thread_ = std::thread(&CSourceStream::stream, this);
    } catch (const std::system_error&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT CSourceStream::Inactive()
{
    active_ = false;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // Decommitting wakes a thread that waits for a free buffer.
    CBaseOutputPin::Inactive();
    joinThread();
    return S_OK;
}

void CSourceStream::HaltStreaming()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    joinThread();
}

HRESULT CSourceStream::ResumeStreaming()
{
    return active_ ? startThread() : S_OK;
}

bool CSourceStream::DueTime(IMediaSample* sample, REFERENCE_TIME* due)
{
    REFERENCE_TIME end = 0;
    return SUCCEEDED(sample->GetTime(due, &end));
}

void CSourceStream::SampleNotTaken(IMediaSample*) {}

void CSourceStream::joinThread()
{
    if (thread_.joinable()) thread_.join();
}

void CSourceStream::StateChanged(FILTER_STATE state, REFERENCE_TIME start)
{
    {
        std::lock_guard lock(mutex_);
        state_ = state;
        start_ = start;
        clock_ = filter()->clock();
    }
    changed_.notify_all();
}

bool CSourceStream::isStopping()
{
    std::lock_guard lock(mutex_);
    return stopping_;
}

bool CSourceStream::waitUntilRunning()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopping_ || state_ == State_Running; });
    return !stopping_;
}

bool CSourceStream::waitUntilDue(IMediaSample* sample)
{
    REFERENCE_TIME sampleStart = 0;
    bool timed = DueTime(sample, &sampleStart);
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stopping_) return false;
        if (state_ != State_Running) {
            changed_.wait(lock);
            continue;
        }
        REFERENCE_TIME now = 0;
        if (!timed || !clock_ || FAILED(clock_->GetTime(&now))) return true;
        // The start time moves on a pause, so it is read afresh on every pass. Times
        // come from the stream's data, so a sum past the clock's range saturates.
        REFERENCE_TIME due = 0;
        if (__builtin_add_overflow(start_, sampleStart, &due)) due = sampleStart > 0 ? INT64_MAX : INT64_MIN;
        if (now >= due) return true;
        changed_.wait_for(lock, std::chrono::nanoseconds(std::min(due - now, UNITS) * 100));
    }
}

void CSourceStream::endStream(HRESULT reason)
{
    if (FAILED(reason)) filter()->NotifyEvent(EC_ERRORABORT, reason, 0);
    DeliverEndOfStream();
}

void CSourceStream::stream()
{
    while (waitUntilRunning()) {
        ComPtr<IMediaSample> sample;
        HRESULT hr = GetDeliveryBuffer(sample.put());
        if (FAILED(hr)) {
            // A decommitted pool is how Stop wakes this thread: no error then.
            if (!isStopping()) endStream(hr);
            return;
        }
        hr = FillBuffer(sample.get());
        if (hr != S_OK) {
            sample.reset();
            endStream(hr);
            return;
        }
        if (!waitUntilDue(sample.get())) {
            SampleNotTaken(sample.get());
            return;
        }
        // Anything but S_OK means that downstream takes no more now (stopping,
        // flushing or failed): the stream ends here.
        hr = Deliver(sample.get());
        if (FAILED(hr)) SampleNotTaken(sample.get());
        if (hr != S_OK) return;
    }
}

} // namespace media
