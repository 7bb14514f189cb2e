// A graph's event queue: filters post (IMediaEventSink), the application takes
// (IMediaEvent). By default EC_COMPLETE is combined: the graph queues one when every
// renderer of the run has reported its end of stream.
#pragma once

#include "platform/media/interfaces.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace media {

class GraphEvents {
public:
    // The graph leaves Stopped: renderers is how many must complete for one EC_COMPLETE.
    void activated(int renderers);
    // The graph is stopped: completions no longer count, and a waiter is told so.
    void stopped();

    void notify(int32_t code, intptr_t param1, intptr_t param2);
    HRESULT get(int32_t* code, intptr_t* param1, intptr_t* param2, int32_t msTimeout);
    HRESULT waitForCompletion(int32_t msTimeout, int32_t* code);
    HRESULT cancelDefaultHandling(int32_t code);
    HRESULT restoreDefaultHandling(int32_t code);

private:
    struct Event {
        int32_t code;
        intptr_t param1;
        intptr_t param2;
    };

    void push(const Event& event);
    // Waits until ready() holds, msTimeout milliseconds at most (negative: for ever).
    template <class Predicate>
    bool waitUntil(std::unique_lock<std::mutex>& lock, int32_t msTimeout, Predicate ready);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Event> queue_;
    bool combineCompletion_ = true;
    bool active_ = false;
    int renderers_ = 0;
    int completed_ = 0;
    HRESULT completionStatus_ = S_OK;
};

} // namespace media
