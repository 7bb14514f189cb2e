// Source filters: each output pin runs a streaming thread of its own while the filter
// is active. The thread fills a buffer of the connection's pool and delivers it;
// while the filter is paused it holds delivery, and when the filter has a clock it
// delivers a sample no earlier than its due time (by default its start time) after the
// run's start, so the stream plays at its own pace. Without a clock, samples go as fast
// as the next filter takes them.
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

    // The stream time at which a filled sample is due; false when it is due at once.
    // By default its start time.
    virtual bool DueTime(IMediaSample* sample, REFERENCE_TIME* due);
    // Called on the streaming thread for a filled sample that went nowhere: the pin
    // stopped before it was due, or the next pin refused it (a failure, not S_FALSE).
    // By default it is dropped; a pin that must lose nothing keeps what it held.
    virtual void SampleNotTaken(IMediaSample* sample);

    // For repositioning while active, with the filter lock held: Halt ends the
    // streaming thread (a sample being filled or delivered is finished first) and
    // Resume starts a new one when the pin is active.
    void HaltStreaming();
    HRESULT ResumeStreaming();

private:
    void stream();
    // Each is false once the pin is stopping.
    bool isStopping();
    bool waitUntilRunning();
    bool waitUntilDue(IMediaSample* sample);
    void endStream(HRESULT reason);
    void joinThread();
    HRESULT startThread();

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // What the thread reads, copied from the filter at each state change.
    bool stopping_ = false;
    bool active_ = false; // between Active and Inactive
    FILTER_STATE state_ = State_Stopped;
    REFERENCE_TIME start_ = 0;
    ComPtr<IReferenceClock> clock_;
};

} // namespace media
