// One camera's short, time-ordered queue of frames, from which the capturer selects the
// frame nearest to an instant. Grabber threads push; the consumer selects and commits.
// Every operation holds the queue's lock.
#pragma once

#include "modules/capture/FrameImageData.h"
#include "platform/event.h"

#include <cstdint>
#include <limits>
#include <list>
#include <mutex>

namespace capture {

class FrameQueue {
public:
    static constexpr int defaultCapacity = 32;
    static constexpr int64_t noDifference = std::numeric_limits<int64_t>::max();

    explicit FrameQueue(int capacity = defaultCapacity) : capacity_(capacity) {}
    FrameQueue(const FrameQueue&) = delete;
    FrameQueue& operator=(const FrameQueue&) = delete;
    ~FrameQueue() { Clear(); }

    // Queues the frame as the newest; when the queue is full the oldest frame is dropped
    // first, unless it is in use by a selection (then the queue grows past capacity).
    void Push(IFrameImageData* frame);

    // Selects the frame nearest to target (microseconds), walking from the newest: a
    // frame without time is taken at once; otherwise the nearest one (the newer on a
    // tie) when it lies within tolerance. Sets the selected event when done.
    void Select(int64_t target, int64_t tolerance);
    // The selected frame, NULL when none lies within tolerance.
    IFrameImageData* Selected();
    // Takes the selected frame out of the queue (it now belongs to the caller) and drops
    // every older one.
    void Commit();
    // Gives up the selection, so that the frame may be dropped again.
    void Unselect();
    // Drops every frame.
    void Clear();

    int Count();
    int64_t BestDifference();
    platform::Event& SelectedEvent() { return selectedEvent_; }

private:
    struct Node {
        IFrameImageData* frame;
        bool inUse;
    };
    using Nodes = std::list<Node>; // newest first

    bool hasSelectionLocked() const { return selected_ != nodes_.end() && bestDifference_ <= tolerance_; }

    const int capacity_;
    std::mutex lock_;
    Nodes nodes_;
    Nodes::iterator selected_ = nodes_.end();
    int64_t bestDifference_ = noDifference;
    int64_t tolerance_ = 0;
    int64_t target_ = 0;
    platform::Event selectedEvent_{platform::EventReset::manual};
};

} // namespace capture
