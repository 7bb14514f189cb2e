/*
 * Keeps one camera's frames newest first and picks the one closest to a given instant. Push adds
 * at the front and may drop from the back; Select marks a frame, Selected returns it, and Commit
 * or Unselect ends the selection. The in-use mark keeps Push from dropping the chosen frame
 * between those calls.
 */
#include "modules/capture/FrameQueue.h"

#include "modules/capture/PerformanceCounter.h"

#include <iterator>

namespace capture {

namespace {

bool hasNoTime(IFrameImageData* frame)
{
    return frame->GetTimestamp() == noFrameTime && frame->GetTimestampFrequency() == noFrameTime;
}

// |a − b|, saturated at the int64 maximum.
int64_t distance(int64_t a, int64_t b)
{
    // The 128-bit difference cannot overflow: the int64 maximum minus -1 would not fit in 64 bits
    // and is capped at noDifference.
    __int128 difference = static_cast<__int128>(a) - b;
    if (difference < 0) difference = -difference;
    return difference > FrameQueue::noDifference ? FrameQueue::noDifference : static_cast<int64_t>(difference);
}

} // namespace

void FrameQueue::Push(IFrameImageData* frame)
{
    std::lock_guard lock(lock_);
    if (static_cast<int>(nodes_.size()) >= capacity_ && !nodes_.empty() && !nodes_.back().inUse) {
        discardFrame(nodes_.back().frame);
        nodes_.pop_back();
    }
    nodes_.push_front(Node{frame, false});
}

void FrameQueue::Select(int64_t target, int64_t tolerance)
{
    // Cleared before the search and set after the lock is released, so a waiter does not take an
    // earlier selection's signal for this one and can lock the queue once woken.
    selectedEvent_.reset();
    {
        std::lock_guard lock(lock_);
        target_ = target;
        tolerance_ = tolerance;
        bestDifference_ = noDifference;
        selected_ = nodes_.end();
        Nodes::iterator nearest = nodes_.end();
        for (auto node = nodes_.begin(); node != nodes_.end(); ++node) {
            if (hasNoTime(node->frame)) {
                bestDifference_ = 0;
                nearest = node;
                break;
            }
            node->inUse = false;
            int64_t frequency = node->frame->GetTimestampFrequency();
            if (frequency <= 0) continue; // no time that can be compared
            int64_t difference = distance(target_, ticksToMicroseconds(node->frame->GetTimestamp(), frequency));
            // Strictly less, so for target 1000 the frame at 1040, met first, is kept over an
            // older one at 960.
            if (difference < bestDifference_) {
                bestDifference_ = difference;
                nearest = node;
            }
        }
        if (nearest != nodes_.end() && bestDifference_ <= tolerance_) {
            selected_ = nearest;
            selected_->inUse = true;
        }
    }
    selectedEvent_.set();
}

IFrameImageData* FrameQueue::Selected()
{
    std::lock_guard lock(lock_);
    return hasSelectionLocked() ? selected_->frame : nullptr;
}

void FrameQueue::Commit()
{
    std::lock_guard lock(lock_);
    if (!hasSelectionLocked()) return;
    // Nodes after the selected one are older, and erasing them from a list leaves selected_ valid.
    for (auto older = std::next(selected_); older != nodes_.end();) {
        discardFrame(older->frame);
        older = nodes_.erase(older);
    }
    // Only the node goes, not the frame, so the caller must have fetched the pointer with Selected
    // beforehand.
    nodes_.erase(selected_);
    selected_ = nodes_.end();
}

void FrameQueue::Unselect()
{
    std::lock_guard lock(lock_);
    for (Node& node : nodes_) node.inUse = false;
    selected_ = nodes_.end();
}

void FrameQueue::Clear()
{
    std::lock_guard lock(lock_);
    for (Node& node : nodes_) discardFrame(node.frame);
    nodes_.clear();
    selected_ = nodes_.end();
}

int FrameQueue::Count()
{
    std::lock_guard lock(lock_);
    return static_cast<int>(nodes_.size());
}

int64_t FrameQueue::BestDifference()
{
    std::lock_guard lock(lock_);
    return bestDifference_;
}

} // namespace capture
