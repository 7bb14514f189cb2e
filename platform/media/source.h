// Source filters: each output pin runs a streaming thread of its own while the filter
// is active. The thread fills a buffer of the connection's pool and delivers it;
// while the filter is paused it holds delivery, and when the filter has a clock it
// delivers a sample that carries times no earlier than its start time after the run's
// start, so the stream plays at its own pace. Without a clock, samples go as fast as
// the next filter takes them.
#pragma once

#include "platform/media/base_filter.h"
#include "platform/media/pins.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace media {

class CSourceStream;

class CSource : public CBaseFilter {
public:
    ~CSource() override;

    int GetPinCount() override;
    CBasePin* GetPin(int index) override;

protected:
    CSource(const wchar_t* objectName, const CLSID& clsid);

    // Subclasses add their pins in their constructors.
    void AddPin(std::unique_ptr<CSourceStream> pin);

private:
    std::vector<std::unique_ptr<CSourceStream>> pins_;
};

class CSourceStream : public CBaseOutputPin {
public:
    ~CSourceStream() override;

    // Fills the next sample (data, length, times) on the streaming thread: S_OK delivers
    // it, S_FALSE ends the stream (end of stream goes downstream), a failure ends it
    // with an EC_ERRORABORT event carrying the failure. Must not take the filter lock.
    virtual HRESULT FillBuffer(IMediaSample* sample) = 0;

    // Active starts the streaming thread; Inactive stops it and returns once it has
    // finished its last sample.
    HRESULT Active() override;
    HRESULT Inactive() override;
    void StateChanged(FILTER_STATE state, REFERENCE_TIME start) override;

protected:
    CSourceStream(CSource* filter, const wchar_t* name);

private:
    void stream();
    // Each is false once the pin is stopping.
    bool isStopping();
    bool waitUntilRunning();
    bool waitUntilDue(IMediaSample* sample);
    void endStream(HRESULT reason);
    void joinThread();

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // What the thread reads, copied from the filter at each state change.
    bool stopping_ = false;
    FILTER_STATE state_ = State_Stopped;
    REFERENCE_TIME start_ = 0;
    ComPtr<IReferenceClock> clock_;
};

} // namespace media
